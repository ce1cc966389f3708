#pragma once

// The probe calibration of the head, read only: "Digiquartz Coefficients" and "CT Probe
// Coefficents". Each shows its copy of the coefficient record, taken at creation and renewed
// whenever the head's user configuration arrives while it is open.

#include "instruments/bathy/bathy_records.h"
#include "widgets/popup.h"

#include <QPointer>
#include <QStringList>

#include <vector>

class QLabel;
class TConBathy;

class TfrmPopupBathyCoeffs : public TfrmPopup
{
    Q_OBJECT
public:
    QPointer<TConBathy> Bathy;
    TBathyCoeffsRec Coeffs;
    std::vector<QLabel*> Panels;   // in label order
    void Refresh(const TBathyCoeffsRec& Rec);
    QStringList Texts() const;

protected:
    TfrmPopupBathyCoeffs(QWidget* Owner, QObject* Data, const char* Name, const QString& Caption,
                         const char* const* Labels, int Count, QStringList (*TextsOf)(const TBathyCoeffsRec&));

private:
    QStringList (*textsOf)(const TBathyCoeffsRec&);
};

class TfrmPopupBathyCoeffsDQ : public TfrmPopupBathyCoeffs
{
    Q_OBJECT
public:
    TfrmPopupBathyCoeffsDQ(QWidget* Owner, QObject* Data);
};

class TfrmPopupBathyCoeffsCT : public TfrmPopupBathyCoeffs
{
    Q_OBJECT
public:
    TfrmPopupBathyCoeffsCT(QWidget* Owner, QObject* Data);
};
