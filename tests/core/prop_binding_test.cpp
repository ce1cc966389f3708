#include "core/control_word_props.h"
#include "core/disp_prop.h"
#include "core/int_format.h"
#include "core/prop.h"
#include "core/prop_info_list.h"

#include "support/test_sonar_head.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

using TestSupport::TestSonarHead;

namespace {

// A controller with one integer parameter whose display value and text can be set apart.
class Controller : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TIntProp* Level READ Level CONSTANT)
    Q_PROPERTY(TBooProp* Flag READ Flag CONSTANT)
    Q_PROPERTY(TIntProp* Fixed READ Fixed CONSTANT)

public:
    Controller()
    {
        level = new TIntProp([this] { return value; }, [this](int v) { ++sets; value = v; },
                             [this] { return disp; }, [] { return QStringLiteral("Low"); }, this);
        flag = new TBooProp([this] { return on; }, [this](bool v) { on = v; }, {}, this);
        fixed = new TIntProp([] { return 7; }, {}, this);
    }
    TIntProp* Level() const { return level; }
    TBooProp* Flag() const { return flag; }
    TIntProp* Fixed() const { return fixed; }

    int value = 0, disp = 0, sets = 0;
    bool on = false;

private:
    TIntProp *level, *fixed;
    TBooProp* flag;
};

// A control's end of an integer binding: every text it was given.
struct TextControl
{
    QStringList texts;
    TIntDispProp disp{[this](const QString& t) { texts << t; }};

    TextControl(QObject* control, const QString& name)
    {
        disp.IntParam = name;
        disp.SetControl(control);
        texts.clear();
    }
};

} // namespace

TEST(PropBinding, FormatsOneIntegerOrGivesNone)
{
    struct Case { const char* format; int value; std::optional<QString> text; };
    const Case cases[] = {
        {"%d", 50, QStringLiteral("50")},
        {"%d%%", 50, QStringLiteral("50%")},
        {"%dM", 30, QStringLiteral("30M")},
        {"Gain %d", -3, QStringLiteral("Gain -3")},
        {"%5d|", 42, QStringLiteral("   42|")},
        {"%-5d|", 42, QStringLiteral("42   |")},
        {"%.3d", -5, QStringLiteral("-005")},
        {"%6.3d", 5, QStringLiteral("   005")},
        {"%x", 255, QStringLiteral("FF")},
        {"%X", -1, QStringLiteral("FFFFFFFF")},
        {"%u", -1, QStringLiteral("4294967295")},
        {"%0:d", 7, QStringLiteral("7")},
        {"no directive", 7, QStringLiteral("no directive")},
        {"%.1f", 5, std::nullopt},
        {"%s", 5, std::nullopt},
        {"%e", 5, std::nullopt},
        {"%d %d", 5, std::nullopt},   // one argument only
        {"%1:d", 5, std::nullopt},
        {"%*d", 5, std::nullopt},
        {"100%", 5, std::nullopt},
        {"%5", 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatInt(QString::fromUtf8(c.format), c.value), c.text) << c.format;
    EXPECT_EQ(FormatInt(QStringLiteral("%99999999999d"), 1)->size(), 100000);   // no overflow

    // The same directives carry a text for %s.
    EXPECT_EQ(FormatText(QStringLiteral("%s kHz"), QStringLiteral("Hi")), QStringLiteral("Hi kHz"));
    EXPECT_EQ(FormatText(QStringLiteral("[%-4s|%4s]"), QStringLiteral("a")), std::nullopt);   // two directives
    EXPECT_EQ(FormatText(QStringLiteral("[%-4s]"), QStringLiteral("a")), QStringLiteral("[a   ]"));
    EXPECT_EQ(FormatText(QStringLiteral("%.2s"), QStringLiteral("High")), QStringLiteral("Hi"));
    EXPECT_EQ(FormatText(QStringLiteral("%d"), QStringLiteral("5")), std::nullopt);
}

TEST(PropBinding, IntegerDisplayScalesFormatsAndReportsConversionErrors)
{
    struct Case { float scale, offset; const char* format; int disp; const char* text; };
    const Case cases[] = {
        {0, 0, "", 7, "7"},            // "%d" when empty
        {0, 5, "", 7, "7"},            // no scale: the offset is ignored
        {0.1f, 0, "", 5, "1"},         // 0.1f x 5 is just above a half
        {0.1f, 0, "%dM", 300, "30M"},
        {1, 0, "%d%%", 50, "50%"},
        {0.5f, 0, "", 5, "2"},         // 2.5: ties to even
        {0.5f, 0, "", 7, "4"},         // 3.5
        {-0.5f, 0, "", 5, "-2"},
        {2, 1.5f, "", 1, "4"},         // 3.5
        {1e30f, 0, "", 5, "2147483647"},
        {0, 0, "%.1f", 5, "Conv Err"},
        {1, 0, "%s", 5, "Conv Err"},
    };
    Controller c;
    for (const Case& k : cases) {
        TextControl t(&c, QStringLiteral("Level"));
        t.disp.Scale = k.scale;
        t.disp.Offset = k.offset;
        t.disp.Format = QString::fromUtf8(k.format);
        c.disp = k.disp;
        t.disp.Update();
        EXPECT_EQ(t.texts, QStringList{QString::fromUtf8(k.text)}) << k.scale << " " << k.format << " " << k.disp;
    }

    TextControl own(&c, QStringLiteral("Level"));
    own.disp.DispString = true;
    own.disp.Update();
    EXPECT_EQ(own.texts, QStringList{QStringLiteral("Low")});
}

TEST(PropBinding, EveryWriteRefreshesEveryBindingInLinkOrder)
{
    Controller c;
    QStringList order;
    TIntDispProp first([&](const QString& t) { order << "first " + t; });
    TIntDispProp second([&](const QString& t) { order << "second " + t; });
    first.IntParam = second.IntParam = QStringLiteral("Level");
    first.SetControl(&c);
    second.SetControl(&c);
    order.clear();

    c.disp = 3;
    second.Prop()->SetValue(3);
    second.Prop()->SetValue(3);   // unchanged still notifies
    EXPECT_EQ(order, (QStringList{"first 3", "second 3", "first 3", "second 3"}));
    EXPECT_EQ(c.sets, 2);

    // A parameter without a set method: nothing called, nobody refreshed.
    QStringList fixedTexts;
    TIntDispProp fixed([&](const QString& t) { fixedTexts << t; });
    fixed.IntParam = QStringLiteral("Fixed");
    fixed.SetControl(&c);
    ASSERT_TRUE(fixed.IsLinked());
    fixedTexts.clear();
    fixed.Prop()->SetValue(9);
    EXPECT_TRUE(fixedTexts.isEmpty());
    EXPECT_EQ(fixed.Prop()->GetValue(), 7);
}

TEST(PropBinding, LinksByNameIgnoringCaseAndOnlyToItsOwnClass)
{
    Controller c;
    struct Case { const char* name; bool linked; };
    const Case cases[] = {
        {"Level", true}, {"level", true}, {"LEVEL", true},
        {"Flag", false},         // a TBooProp, not an integer parameter
        {"objectName", false},   // not a parameter object
        {"Missing", false}, {"", false},
    };
    for (const Case& k : cases) {
        TextControl t(&c, QString::fromUtf8(k.name));
        EXPECT_EQ(t.disp.IsLinked(), k.linked) << k.name;
        EXPECT_EQ(c.Level()->DispPropCount(), k.linked ? 1 : 0) << k.name;
    }

    // Rebinding to a component without the name leaves the binding unbound and unregistered.
    TextControl t(&c, QStringLiteral("Level"));
    QObject other;
    t.disp.SetControl(&other);
    EXPECT_FALSE(t.disp.IsLinked());
    EXPECT_EQ(c.Level()->DispPropCount(), 0);
    t.disp.SetControl(nullptr);
    EXPECT_FALSE(t.disp.IsLinked());

    // Unlink forgets the parameter: a later write reaches nobody.
    t.disp.SetControl(&c);
    t.disp.Unlink();
    t.texts.clear();
    c.Level()->SetValue(4);
    EXPECT_TRUE(t.texts.isEmpty());
    EXPECT_EQ(t.disp.Prop(), nullptr);
}

TEST(PropBinding, ControllerFreedFirstLeavesControlsWithTheirLastState)
{
    auto c = std::make_unique<Controller>();
    TextControl t(c.get(), QStringLiteral("Level"));
    bool boolState = false;
    int notified = 0;
    TBooDispProp flag([&](bool v) { boolState = v; });
    flag.BooParam = QStringLiteral("Flag");
    flag.SetControl(c.get());
    TNotifyProp watcher(c->Level(), [&](QObject* sender) {
        EXPECT_EQ(sender, &watcher);
        ++notified;
    });

    c->Flag()->SetValue(true);
    c->disp = 12;
    c->Level()->SetValue(12);
    EXPECT_TRUE(boolState);
    EXPECT_EQ(notified, 1);

    c.reset();
    EXPECT_FALSE(t.disp.IsLinked());
    EXPECT_FALSE(flag.IsLinked());
    EXPECT_FALSE(watcher.IsLinked());
    t.disp.Update();
    flag.Update();
    EXPECT_EQ(t.texts, QStringList{QStringLiteral("12")});
    EXPECT_TRUE(boolState);
}

TEST(PropBinding, BindingsMayGoDuringARefresh)
{
    Controller c;
    auto second = std::make_unique<TextControl>(&c, QStringLiteral("Level"));
    QStringList firstTexts;
    bool closeSecond = false;
    TIntDispProp first([&](const QString& t) {
        firstTexts << t;
        if (closeSecond)
            second.reset();   // a control closed by the refresh of another
    });
    first.IntParam = QStringLiteral("Level");
    first.SetControl(&c);
    // Re-order: first must come before second for the removal to matter.
    c.Level()->RemoveDispProp(&second->disp);
    c.Level()->AddDispProp(&second->disp);
    firstTexts.clear();
    closeSecond = true;

    c.Level()->SetValue(1);
    EXPECT_EQ(firstTexts.size(), 1);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(c.Level()->DispPropCount(), 1);
}

TEST(PropBinding, BitBindingResolvesTheElementNameOfTheValueSet)
{
    TestSonarHead head(QStringLiteral("Head"), 100, 20);
    struct Case { const char* param; const char* bit; int number; };
    const Case cases[] = {
        {"HeadControls", "toggleadcmux", 6},
        {"HeadControls", "chan2", 7},
        {"HeadControls", "IgnoreSensor", 15},
        {"HeadControls", "TOGGLEADCMUX", 0},   // element names compare exactly
        {"HeadControls", "nosuchbit", 0},
        {"HeadControls2", "CTL2_Flyback", 6},
    };
    for (const Case& k : cases) {
        std::vector<std::pair<int, bool>> calls;
        TBitDispProp d([&](uint8_t bit, bool on) { calls.emplace_back(bit, on); });
        d.BitParam = QString::fromUtf8(k.param);
        d.Bit = QString::fromUtf8(k.bit);
        d.SetControl(&head);
        ASSERT_TRUE(d.IsLinked()) << k.param;
        EXPECT_EQ(d.BitNumber(), k.number) << k.bit;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, k.number);
    }

    // A plain bit parameter declares no element names: bit 0.
    uint8_t stored = 0;
    TBitProp plain([&](uint8_t b) { return ((stored >> b) & 1) != 0; },
                   [&](uint8_t b, bool on) { stored = uint8_t(on ? stored | (1 << b) : stored & ~(1 << b)); });
    EXPECT_EQ(TPropInfoList(&plain, TTypeKinds{tkSet}).GetSetElement(QStringLiteral("Value"), QStringLiteral("toggleadcmux")), 0);
    plain.SetBit(3, true);
    EXPECT_TRUE(plain.GetBit(3));
    EXPECT_EQ(plain.Value(), 0u);
}

namespace {

class Kinds : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int i MEMBER i)
    Q_PROPERTY(uint8_t b MEMBER b)
    Q_PROPERTY(qint64 l MEMBER l)
    Q_PROPERTY(double d MEMBER d)
    Q_PROPERTY(bool flag MEMBER flag)
    Q_PROPERTY(DeviceDefs::TBathyMode Mode MEMBER mode)
    Q_PROPERTY(DeviceDefs::TCtrlSetFlags Set MEMBER set)
    Q_PROPERTY(QString Text MEMBER text)
    Q_PROPERTY(QChar W MEMBER w)
    Q_PROPERTY(char C MEMBER c)
    Q_PROPERTY(QObject* Obj MEMBER obj)
    Q_PROPERTY(QStringList List MEMBER list)

public:
    int i = 0;
    uint8_t b = 0;
    qint64 l = 0;
    double d = 0;
    bool flag = false;
    DeviceDefs::TBathyMode mode = bmNull;
    DeviceDefs::TCtrlSetFlags set;
    QString text;
    QChar w;
    char c = 0;
    QObject* obj = nullptr;
    QStringList list;
};

} // namespace

TEST(PropBinding, PropertyListIsSortedIgnoringCaseAndFilteredByKind)
{
    Kinds k;
    const TPropInfoList all(&k, tkProperties);
    QStringList names, kinds;
    for (int i = 0; i < all.Count(); ++i) {
        names << all.GetName(i);
        kinds << TypeKindName(PropKind(all.Prop(i)));
    }
    EXPECT_EQ(names, (QStringList{"b", "C", "d", "flag", "i", "l", "List", "Mode", "Obj", "Set", "Text", "W"}));
    EXPECT_EQ(kinds, (QStringList{"tkInteger", "tkChar", "tkFloat", "tkEnumeration", "tkInteger", "tkInt64",
                                  "tkUnknown", "tkEnumeration", "tkClass", "tkSet", "tkLString", "tkWChar"}));

    const TPropInfoList sets(&k, TTypeKinds{tkSet});
    EXPECT_EQ(sets.Count(), 1);
    EXPECT_EQ(sets.IndexOf(QStringLiteral("Set")), 0);
    EXPECT_EQ(sets.IndexOf(QStringLiteral("set")), -1);   // exact
    EXPECT_EQ(sets.GetName(5), QString());
    EXPECT_EQ(TPropInfoList(nullptr, tkProperties).Count(), 0);

    // A redeclared Value is listed once, with the descendant's kind.
    TestSonarHead head(QStringLiteral("Head"), 100, 20);
    const TPropInfoList word(head.HeadControls(), tkProperties);
    EXPECT_EQ(word.Count(), 1);
    EXPECT_EQ(PropKind(word.Prop(0)), tkSet);

    // A head lists its parameters as objects among its other properties, Name in place of objectName.
    const TPropInfoList classes(&head, TTypeKinds{tkClass});
    QStringList classNames;
    for (int i = 0; i < classes.Count(); ++i)
        classNames << classes.GetName(i);
    EXPECT_EQ(classNames, (QStringList{"AdLow", "AdSpan", "Connection", "Frequency", "Gain", "HeadControls",
                                       "HeadControls2", "RangeIdx", "RegCtrl", "ScanDir", "ScanWidth", "TimeNow",
                                       "TimerList"}));
    EXPECT_NE(TPropInfoList(&head, tkProperties).IndexOf(QStringLiteral("Name")), -1);
    EXPECT_EQ(TPropInfoList(&head, tkProperties).IndexOf(QStringLiteral("objectName")), -1);
}

namespace {

// A head that also publishes parameters of classes that carry no value by name.
class OddHead : public TestSonarHead
{
    Q_OBJECT
    Q_PROPERTY(TBitProp* Plain READ Plain CONSTANT)
    Q_PROPERTY(TProp* Bare READ Bare CONSTANT)
    Q_PROPERTY(TIntProp* Missing READ Missing CONSTANT)

public:
    OddHead() : TestSonarHead(QStringLiteral("Odd"), 100, 20) {}
    TBitProp* Plain() const { return plain; }
    TProp* Bare() const { return Gain(); }
    TIntProp* Missing() const { return nullptr; }

private:
    TBitProp* plain = new TBitProp([](uint8_t) { return true; }, [](uint8_t, bool) {}, this);
};

} // namespace

TEST(PropBinding, ParametersByNameReadAndWriteTheirValue)
{
    OddHead head;
    QStringList shown;
    TIntDispProp gain([&](const QString& t) { shown << t; });
    gain.IntParam = QStringLiteral("Gain");
    gain.SetControl(&head);
    shown.clear();

    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("Gain")), QStringLiteral("50"));
    EXPECT_TRUE(head.SetRemoteProperty(QStringLiteral("gAIN"), QStringLiteral(" 70 ")));
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("GAIN")), QStringLiteral("70"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("70")});
    EXPECT_TRUE(head.SetRemoteProperty(QStringLiteral("Gain"), QStringLiteral("400")));   // the setter clamps
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("Gain")), QStringLiteral("100"));

    // Text that is no number reaches neither the setter nor the display.
    const int calls = head.SetCalls.value(QStringLiteral("Gain"));
    for (const char* bad : {"abc", "", "12abc", "1.5", "99999999999"}) {
        EXPECT_FALSE(head.SetRemoteProperty(QStringLiteral("Gain"), QString::fromUtf8(bad))) << bad;
    }
    EXPECT_EQ(head.SetCalls.value(QStringLiteral("Gain")), calls);
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("Gain")), QStringLiteral("100"));
    EXPECT_EQ(shown.size(), 2);

    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("Frequency")), QStringLiteral("0"));
    EXPECT_TRUE(head.SetRemoteProperty(QStringLiteral("Frequency"), QStringLiteral("-3")));
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("Frequency")), QStringLiteral("1"));

    // A plain bit parameter reads 0 and ignores writes; other classes read 0 and refuse writes.
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("Plain")), QStringLiteral("0"));
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("Bare")), QStringLiteral("0"));
    EXPECT_FALSE(head.SetRemoteProperty(QStringLiteral("Bare"), QStringLiteral("5")));
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("Gain")), QStringLiteral("100"));
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("Missing")), QStringLiteral("0"));
    EXPECT_FALSE(head.SetRemoteProperty(QStringLiteral("Missing"), QStringLiteral("5")));

    // Other kinds as any node object, found in any case; read-only ones refuse.
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("autogetdata")), QStringLiteral("True"));
    EXPECT_TRUE(head.SetRemoteProperty(QStringLiteral("AUTOGETDATA"), QStringLiteral("False")));
    EXPECT_FALSE(head.AutoGetData);
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("name")), QStringLiteral("Odd"));
    EXPECT_FALSE(head.SetRemoteProperty(QStringLiteral("Name"), QStringLiteral("Other")));
    EXPECT_FALSE(head.SetRemoteProperty(QStringLiteral("Connection"), QStringLiteral("0")));
    EXPECT_EQ(head.objectName(), QStringLiteral("Odd"));
    EXPECT_EQ(head.GetRemoteProperty(QStringLiteral("NoSuchName")), QString());
}

#include "prop_binding_test.moc"
