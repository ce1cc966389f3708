#pragma once

// TNavFreshness: how long the ship's heading and attitude stay valid after their last valid
// record (five ticks of a second), and what expiry does to the calculation's compass record.
//
// Expiry publishes the cleared record as the console's ship compass, and that notifies the pane
// at once: while it publishes, Publishing() is true and the pane's own compass handler must return
// at once, else it would correct the record a second time and renew the attitude that is just
// expiring.

#include "sensors/sensor_records.h"

#include <functional>

class TNavFreshness
{
public:
    static constexpr int FreshTicks = 5;

    int HeadingFresh = 0;
    int AttitudeFresh = 0;

    bool Publishing() const { return publishing; }
    void HeadingSeen() { HeadingFresh = FreshTicks; }
    void AttitudeSeen() { AttitudeFresh = FreshTicks; }

    struct TExpired
    {
        bool Heading = false, Attitude = false;
    };
    // One tick: each counter that reaches 0 clears its part of Record (heading; roll and pitch:
    // valid bits and values) and Publish runs with the cleared record, Publishing() true meanwhile.
    TExpired Tick(TCompassRec& Record, const std::function<void(const TCompassRec&)>& Publish);

private:
    void publish(const TCompassRec& Record, const std::function<void(const TCompassRec&)>& Publish);
    bool publishing = false;
};
