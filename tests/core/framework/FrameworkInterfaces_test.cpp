// The framework's interface headers: each is abstract with a virtual destructor, the records they carry
// keep their sizes, and the small interfaces can be mocked for the tests of their users.

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInEnvironment.h"
#include "core/framework/IVekPlugInProcessingHost.h"
#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/IZvParameterController.h"
#include "core/framework/IZvPlugInUI.h"
#include "core/framework/IZvPlugInUIHost.h"
#include "core/framework/VekRuntimeArchitecture.h"
#include "core/framework/VekStatus.h"
#include "core/framework/ZvIOConnectionController.h"
#include "core/text/ZvTextUtilities.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <type_traits>

namespace
{
// Both halves matter: a pure virtual method keeps the type from being created on its own, and the
// virtual destructor lets an owner delete an implementation through a base pointer.
template <typename T>
constexpr bool isInterface = std::is_abstract_v<T> && std::has_virtual_destructor_v<T>;

static_assert(isInterface<IVekPlugIn>);
static_assert(isInterface<IVekPlugInType>);
static_assert(isInterface<IVekPlugInTypeGroup>);
static_assert(isInterface<IVekPlugInEnvironment>);
static_assert(isInterface<IVekPlugInProcessingHost>);
static_assert(isInterface<ZvIOConnectionController>);
static_assert(isInterface<IZvPlugInUI>);
static_assert(isInterface<IZvPlugInUIHost>);
static_assert(isInterface<IZvParameterController>);

// Records whose layout other code relies on.
static_assert(sizeof(VekMeterRecord) == 28);
// A member added or widened changes a size and stops the build here, before code that depends on
// the layout can run. A size alone does not reveal two equally large members that swap places.
static_assert(sizeof(VekPlugInIds) == 12);
static_assert(sizeof(VekTransportRecord) == 64);
// Ranges are passed as a pointer to an array, so this size is also the step between entries: two
// of them take 16 bytes.
static_assert(sizeof(VekMeterReadRange) == 8);
static_assert(sizeof(VekRuntimeArchitecture) == 4 && sizeof(VekStatus) == 4);

// Besides the interface's methods it has one of its own, die, which makes the destruction of the
// object visible to an expectation.
class MockTypeGroup : public IVekPlugInTypeGroup
{
public:
    MOCK_METHOD(int, getNumTypes, (), (const, override));
    MOCK_METHOD(std::uint32_t, getTypeCode, (int), (const, override));
    MOCK_METHOD(int, findType, (std::uint32_t), (const, override));
    MOCK_METHOD(IVekPlugInType*, getType, (int), (override));
    MOCK_METHOD(std::uint32_t, getManufacturerCode, (), (const, override));
    MOCK_METHOD(std::string, getVendorName, (), (const, override));
    MOCK_METHOD(std::vector<std::string>, getLogoNames, (), (const, override));
    // Not an override: gMock cannot mock a destructor, so the destructor calls this ordinary
    // method instead.
    MOCK_METHOD(void, die, ());
    // The body runs before the base and the mock's own members are torn down, so the call is still
    // recorded and checked.
    ~MockTypeGroup() override { die(); }
};

// Each method is marked override, so a changed signature in the interface breaks the build here
// and not silently in a test.
class MockConnectionController : public ZvIOConnectionController
{
public:
    MOCK_METHOD(void, connectOutput, (int, int), (override));
    MOCK_METHOD(void, connectInput, (int, int), (override));
    MOCK_METHOD(void, readMeters, (DspMessage&, int, const VekMeterReadRange*), (override));
    MOCK_METHOD(void, setInputMessageId, (int), (override));
    MOCK_METHOD(void, setOutputMessageId, (int), (override));
    MOCK_METHOD(void, setMeterMessageId, (int), (override));
};

// Methods called without an expectation return gMock's defaults: null for getPlugInUI, false for
// setUIBounds.
class MockUIHost : public IZvPlugInUIHost
{
public:
    MOCK_METHOD(void, setHostViewSize, (std::int32_t, std::int32_t), (override));
    MOCK_METHOD(ZvUISize, getHostViewSize, (), (const, override));
    MOCK_METHOD(void, setPlugInUI, (IZvPlugInUI*, void*, bool), (override));
    MOCK_METHOD(void, removePlugInUI, (), (override));
    MOCK_METHOD(IZvPlugInUI*, getPlugInUI, (), (const, override));
    MOCK_METHOD(bool, setUIBounds, (const ZvUIRect&), (override));
    MOCK_METHOD(void, notifyUIFlag, (bool), (override));
    MOCK_METHOD(void, parameterChangedByUI, (int, double), (override));
    MOCK_METHOD(void, setLeftInset, (std::int32_t), (override));
};

// The editor side is mockable without any GUI header: the mouse event stays an incomplete type.
class MockParameterController : public IZvParameterController
{
public:
    MOCK_METHOD(void, updateCoefficients, (), (override));
    MOCK_METHOD(void, addWidget, (ZvWidget*), (override));
    MOCK_METHOD(void, removeWidget, (ZvWidget*), (override));
    MOCK_METHOD(void, setMode, (int), (override));
    MOCK_METHOD(int, getMode, (), (const, override));
    MOCK_METHOD(bool, handleParameterMouseDown, (std::uint32_t, const juce::MouseEvent&), (override));
    MOCK_METHOD(void, setParameterValue, (std::uint32_t, double), (override));
    MOCK_METHOD(double, getParameterValue, (std::uint32_t), (override));
    MOCK_METHOD(void, beginParameterGesture, (std::uint32_t), (override));
    MOCK_METHOD(void, endParameterGesture, (std::uint32_t), (override));
    MOCK_METHOD(void, restorePreset, (const ZvGenericPreset&), (override));
    MOCK_METHOD(void, loadPreset, (const ZvGenericPreset&, bool), (override));
    // The preset methods that return a pointer give null unless a test sets an action, so a caller
    // under test has to cope with null or be given a preset.
    MOCK_METHOD(ZvGenericPreset*, capturePreset, (), (override));
    MOCK_METHOD(ZvGenericPreset*, getFactoryDefaultPreset, (), (override));
    MOCK_METHOD(ZvGenericPreset*, adaptPreset, (const ZvGenericPreset&), (override));
    MOCK_METHOD(void, setFactoryDefault, (), (override));
    MOCK_METHOD(const std::set<std::uint32_t>*, getCompareExcludedIds, (), (const, override));
    MOCK_METHOD(void, reservedPresetOperation, (), (override));
};
}

// Owners delete through the interface: the derived destructor must run.
TEST(FrameworkInterfaces, DeletingThroughTheInterfaceRunsTheDerivedDestructor)
{
    // The expectation needs the concrete mock type, so it is set before the object is handed over
    // as a plain interface pointer.
    auto* group = new MockTypeGroup;
    EXPECT_CALL(*group, die()).Times(1);
    std::unique_ptr<IVekPlugInTypeGroup> owned(group);
    // Deletes through IVekPlugInTypeGroup. The mock's destructor calls die, and gMock then
    // verifies the count of one as the mock goes away, so nothing has to be checked afterwards.
    owned.reset();
}

// Calls go through references to the interfaces, as real users make them, so the virtual dispatch
// is exercised along with the expectations.
TEST(FrameworkInterfaces, MocksServeTheirCallers)
{
    MockConnectionController controller;
    const VekMeterReadRange ranges[] = { { 0, 2 }, { 4, 3 } };
    // The array decays to a pointer, so the match is on its address and not on its entries: an
    // equal copy of the two ranges would fail. The message is left open with the wildcard.
    EXPECT_CALL(controller, readMeters(testing::_, 2, ranges)).Times(1);
    DspMessage message(1, 16);
    static_cast<ZvIOConnectionController&>(controller).readMeters(message, 2, ranges);

    MockUIHost host;
    const ZvUIRect bounds{ 0, 0, 500, 300 };
    // The rectangle is matched by value through its equality operator. The action returns true
    // because the mock's default for bool is false, which would fail the next check.
    EXPECT_CALL(host, setUIBounds(bounds)).WillOnce(testing::Return(true));
    EXPECT_TRUE(static_cast<IZvPlugInUIHost&>(host).setUIBounds(bounds));
    EXPECT_EQ(bounds.getWidth(), 500);
    EXPECT_EQ(bounds.getHeight(), 300);

    MockParameterController parameters;
    // The code is packed into one integer, so expectation and call match by number.
    EXPECT_CALL(parameters, beginParameterGesture(fourCC("gain"))).Times(1);
    static_cast<IZvParameterController&>(parameters).beginParameterGesture(fourCC("gain"));
}

// The caller's record starts as the environment's stored state, so an unanswered request reads sane values.
TEST(FrameworkInterfaces, TransportRecordStartsAtTheEnvironmentDefaults)
{
    // A const object without an initializer compiles only if its type supplies the starting values
    // itself, so the defaults must stay part of the record.
    const VekTransportRecord record;
    EXPECT_EQ(record.sampleRate, 1.0);
    EXPECT_EQ(record.tempo, 120.0);
    EXPECT_EQ(record.mark, -1);
    EXPECT_EQ(record.rangeStart, -1);
    EXPECT_EQ(record.rangeEnd, -1);
    EXPECT_EQ(record.timeSignatureNumerator, 4);
    EXPECT_EQ(record.timeSignatureDenominator, 4);
    // On the way into updateTransport the flags say what is requested, so a fresh record asks for
    // nothing.
    EXPECT_EQ(record.flags, 0u);
}
