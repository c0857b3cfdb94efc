#include "tests/editor/EditorTestSupport.h"

#include "editor/ZvWidgetPluginUI.h"

#include "widgets/base/ZvClock.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace zveditortest;

namespace
{
constexpr int kCounting = 100; // a test-only type code: a widget that counts what the editor does to it

class CountingWidget : public ZvWidget
{
public:
    explicit CountingWidget(int slots) { SetSlotCount(slots); }
    int flushes = 0, refreshes = 0, sources = 0;
    std::vector<double> values;
    void FlushDeferredUpdate() override { ++flushes; }
    void ParameterChanged() override { ++refreshes; }
    void SetDataSource(unsigned int, const void* s) override { sources += s != nullptr ? 1 : 0; }
    void SetParameterValue(unsigned int slot, double value, bool notify) override
    {
        if (!notify)
        {
            values.resize(std::max<size_t>(values.size(), slot + 1));
            values[slot] = value;
        }
        ZvWidget::SetParameterValue(slot, value, notify);
    }
};

class TableUI : public ZvWidgetPluginUI
{
public:
    TableUI(PlugInRig& rig, ZvControlAreaTable a, ZvWidgetDescriptorTable d, ZvHelpTextTable h, float s, int label)
        : ZvWidgetPluginUI(rig.plugIn, &rig.environment, a, d, h)
    {
        scale = s;
        labelHeight = label;
    }

protected:
    void makeWidget(const ZvWidgetDescriptor& d, ZvWidget*& widget, ZvWidget*& companion) override
    {
        if (d.type != kCounting)
            return ZvWidgetPluginUI::makeWidget(d, widget, companion);
        widget = new CountingWidget(static_cast<int>(d.parameterCount));
        companion = nullptr;
    }
};

const std::uint32_t kAfre[] = {fourCC("afre")};
const std::uint32_t kMgan[] = {fourCC("mgan")};
const std::uint32_t kPair[] = {fourCC("afre"), fourCC("sfre")};
const std::uint32_t kUnknownFirst[] = {fourCC("zzzz"), fourCC("afre")};
const std::uint32_t kOutMeter[] = {fourCC("out ")};
const std::uint32_t kNoMeter[] = {fourCC("????"), fourCC("nope")};

const TezControlAreaDescriptor kAreas[] = {
    {fourCC("afre"), 60, 20, 80, 100},  {fourCC("mgan"), 360, 20, 80, 304}, {fourCC("pair"), 60, 200, 60, 60},
    {fourCC("unkn"), 140, 200, 60, 60}, {fourCC("metr"), 220, 200, 20, 100}, {fourCC("help"), 0, 0, 10, 10},
    {fourCC("none"), 300, 200, 20, 20}, {0, 0, 0, 0, 0},
};
const ZvWidgetDescriptor kDescriptors[] = {
    {fourCC("afre"), 31, nullptr, nullptr, 1, kAfre, 0, nullptr, 0, {}},
    {fourCC("mgan"), 21, "Gain", nullptr, 1, kMgan, 0, nullptr, 0, {}},
    {fourCC("pair"), kCounting, "Pair", nullptr, 2, kPair, 0, nullptr, 0, {}},
    {fourCC("unkn"), kCounting, "Unknown", nullptr, 2, kUnknownFirst, 2, kNoMeter, 0, {}},
    {fourCC("metr"), kCounting, "Meter", nullptr, 0, nullptr, 1, kOutMeter, 0, {}},
    {fourCC("none"), 4, "Nothing", nullptr, 0, nullptr, 0, nullptr, 0, {}},
    {0, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, {}},
};
const ZvControlHelpText kHelp[] = {{fourCC("afre"), 0, "Attack frequency"}, {0, 0, nullptr}};

struct TableFixture : testing::Test
{
    PlugInRig rig{2};
    std::unique_ptr<TableUI> ui;
    void build(float scale = 1.2f, int label = 24)
    {
        ui = std::make_unique<TableUI>(rig, ZvControlAreaTable{kAreas, std::size(kAreas)},
                                       ZvWidgetDescriptorTable{kDescriptors, std::size(kDescriptors)},
                                       ZvHelpTextTable{kHelp, std::size(kHelp)}, scale, label);
        ASSERT_TRUE(ui->Initialize());
    }
    CountingWidget* counting(const char (&id)[5]) { return dynamic_cast<CountingWidget*>(ui->findWidget(fourCC(id))); }
    int index(const char (&id)[5]) { return rig.plugIn->getParameterIndex(fourCC(id)); }
};

std::string captureStdout(const std::function<void()>& f)
{
    std::fflush(stdout);
    char path[] = "/tmp/zv_dump_XXXXXX";
    const int fd = mkstemp(path);
    const int saved = dup(1);
    dup2(fd, 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    unlink(path);
    return text;
}
} // namespace

TEST_F(TableFixture, PlacesWidgetsAndCompanionsOnScaledEdges)
{
    build();
    EXPECT_TRUE(ui->IsInitialized());
    struct Case
    {
        const char* id;
        juce::Rectangle<int> design, screen;
    };
    for (const Case& c : {Case{"afre", {20, 60, 80, 100}, {24, 72, 96, 120}},
                          Case{"Afre", {20, 36, 80, 24}, {24, 43, 96, 29}},
                          Case{"Mgan", {17, 352, 86, 24}, {20, 422, 104, 29}},
                          Case{"mgan", {20, 360, 80, 304}, {24, 432, 96, 365}}})
    {
        SCOPED_TRACE(c.id);
        auto* widget = ui->findWidget(fourCC(*reinterpret_cast<const char(*)[5]>(c.id)));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->GetReadoutBounds(), c.design);
        EXPECT_EQ(widget->getBounds(), c.screen);
    }
    auto* readout = dynamic_cast<ZvParameterReadoutWidget*>(ui->findWidget(fourCC("Afre")));
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->GetWidgetID(), 0x41667265u);
    EXPECT_EQ(ui->findWidget(fourCC("afre"))->getTooltip(), "Attack frequency");
    EXPECT_EQ(readout->getTooltip(), "Attack frequency");
    // Without a label the name is the parameter's; with one, the label.
    EXPECT_EQ(ui->findWidget(fourCC("afre"))->getName(), "Osc 1 Attack Frequency");
    EXPECT_EQ(ui->findWidget(fourCC("mgan"))->getName(), "Gain");
    // Areas without a descriptor or with a code that builds nothing place nothing.
    EXPECT_EQ(ui->findWidget(fourCC("help")), nullptr);
    EXPECT_EQ(ui->findWidget(fourCC("none")), nullptr);
    EXPECT_EQ(ui->getWidgets().size(), 7u);
    EXPECT_EQ(ui->GetSize(), (ZvUIRect{0, 0, 312, 797}));
    EXPECT_EQ(ui->GetSecondSize(), (ZvUIRect{0, 0, 260, 664}));
    EXPECT_EQ(ui->getWidth(), 312);
}

TEST_F(TableFixture, UnknownIdsAndEmptySlotsAreNotBound)
{
    build();
    auto* widget = counting("unkn");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetParameterID(0), ZvWidget::kUnbound);
    EXPECT_EQ(widget->GetParameterID(1), fourCC("afre"));
    EXPECT_EQ(widget->sources, 0); // '????' and an unknown meter id are skipped
    ui->ParameterChanged(index("afre"), 333.0);
    ASSERT_EQ(widget->values.size(), 2u);
    EXPECT_EQ(widget->values[1], 333.0);
}

TEST_F(TableFixture, OneRedrawPerWidgetPerBatchAndTouchedSlotsStay)
{
    build();
    auto* pair = counting("pair");
    ASSERT_NE(pair, nullptr);
    pair->flushes = 0;
    const std::int32_t indices[] = {index("afre"), index("sfre")};
    const double values[] = {150.0, 75.0};
    ui->ParametersChanged(2, indices, values);
    EXPECT_EQ(pair->flushes, 1);
    EXPECT_EQ(pair->values, (std::vector<double>{150.0, 75.0}));
    EXPECT_FALSE(pair->AreUpdatesDeferred());

    ui->ParameterChanged(index("sfre"), 80.0);
    EXPECT_EQ(pair->flushes, 2);

    pair->BeginTouch(0);
    ui->ParameterChanged(index("afre"), 400.0);
    EXPECT_EQ(pair->values[0], 150.0);
    pair->EndTouch(0);
    ui->ParameterChanged(index("afre"), 400.0);
    EXPECT_EQ(pair->values[0], 400.0);
}

TEST_F(TableFixture, WidgetChangesTakeTheGestureRoad)
{
    build();
    RecordingController controller;
    auto* pair = counting("pair");
    // Without a controller the widget's slot map reaches the editor, which sets the plug-in.
    pair->SetValue(222.0, 1, true);
    EXPECT_DOUBLE_EQ(rig.plugIn->getParameterValue(index("sfre")), 222.0);
    ui->SetParameterController(&controller);
    ui->SetParameterValue(index("afre"), 111.0);
    EXPECT_EQ(controller.hostCalls(), (std::vector<std::string>{"set afre 111.000000"}));
    ui->SetParameterController(nullptr);
}

TEST_F(TableFixture, MeterTickRefreshesLiveWidgetsAfterTheFirst)
{
    zvwidgettest::ManualClock clock;
    build();
    auto* meter = counting("metr");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->sources, 1);
    ASSERT_EQ(ui->getLiveWidgets(), (std::vector<ZvWidget*>{meter}));
    ui->UpdateMeters();
    EXPECT_EQ(meter->refreshes, 0);
    clock.now += 33.0;
    ui->UpdateMeters();
    EXPECT_EQ(meter->refreshes, 1);
    clock.now += 1500.0; // after a pause the widgets skip one refresh
    ui->UpdateMeters();
    EXPECT_EQ(meter->refreshes, 1);
}

TEST_F(TableFixture, ApplyScaleFitsTheHostView)
{
    build(1.0f, 24);
    RecordingHost host;
    EXPECT_EQ(ui->GetSecondSize(), (ZvUIRect{0, 0, 260, 664}));
    ui->SetHost(&host);
    ui->applyScale(100.0f);
    EXPECT_FLOAT_EQ(ui->getScale(), 32767.0f / 664.0f);
    host.viewSize = {520, 996};
    ui->applyScale(3.0f);
    EXPECT_FLOAT_EQ(ui->getScale(), 1.5f);
    EXPECT_EQ(ui->findWidget(fourCC("afre"))->getBounds(), juce::Rectangle<int>(30, 90, 120, 150));
    EXPECT_EQ(ui->GetSize(), (ZvUIRect{0, 0, 390, 996}));
    ui->SetHost(nullptr);
    ui->applyScale(2000.0f);
    EXPECT_FLOAT_EQ(ui->getScale(), 1000.0f);
}

TEST(ZvWidgetPluginUIEmpty, AnEmptyLayoutScalesWithoutDividingByZero)
{
    PlugInRig rig(1);
    const TezControlAreaDescriptor areas[] = {{0, 0, 0, 0, 0}};
    const ZvWidgetDescriptor descriptors[] = {{0, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, {}}};
    ZvWidgetPluginUI ui(rig.plugIn, &rig.environment, {areas, 1}, {descriptors, 1}, {});
    RecordingHost host;
    ui.SetHost(&host);
    ASSERT_TRUE(ui.Initialize());
    ui.applyScale(2.0f);
    EXPECT_FLOAT_EQ(ui.getScale(), 2.0f);
    EXPECT_EQ(ui.GetSize(), (ZvUIRect{}));
    ui.SetHost(nullptr);
}

TEST_F(TableFixture, DumpPrintsTheAreaTable)
{
    build();
    const auto text = captureStdout([&] { ui->DumpLayout(); });
    EXPECT_EQ(text.rfind("static const\nTezControlAreaDescriptor = control_areas[] = {\n", 0), 0u);
    EXPECT_NE(text.find("\t{'Afre', {  35,   20,   80,   25}},\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t{'afre', {  60,   20,   80,  100}},\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t{'mgan', { 360,   20,   80,  305}},\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "};\n");
    // The command of the edit container prints the same, edit mode off.
    const auto viaCommand = captureStdout([&] {
        juce::ApplicationCommandTarget::InvocationInfo info(ZvEditContainer::kDumpLayoutCommand);
        ui->perform(info);
    });
    EXPECT_EQ(viaCommand, text);
}

TEST_F(TableFixture, HighlightReachesEveryBoundSlot)
{
    build();
    ui->SetControlHighlightInfo(fourCC("sfre"), true, 2);
    EXPECT_TRUE(counting("pair")->GetParameterStateFlag(1));
    EXPECT_EQ(counting("pair")->GetParameterStateValue(1), 2);
    EXPECT_FALSE(counting("pair")->GetParameterStateFlag(0));
}

TEST_F(TableFixture, WithoutPlugInNothingIsPlaced)
{
    ui = std::make_unique<TableUI>(rig, ZvControlAreaTable{kAreas, std::size(kAreas)},
                                   ZvWidgetDescriptorTable{kDescriptors, std::size(kDescriptors)},
                                   ZvHelpTextTable{kHelp, std::size(kHelp)}, 1.0f, 16);
    ui->PlugInGoingAway();
    ASSERT_TRUE(ui->Initialize());
    EXPECT_TRUE(ui->getWidgets().empty());
    EXPECT_EQ(ui->getNumChildComponents(), 0);
    EXPECT_EQ(ui->GetSize(), (ZvUIRect{}));
}
