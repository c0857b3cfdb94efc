// The view header above an editor: closed, in its compare, snapshot and bypass states, with its menus open,
// and the logo call-out open on each of its pages (the update answer from a loopback version-check server).

#include "tools/gallery/ZvGalleryMenus.h"
#include "tools/gallery/ZvGallerySheet.h"

#include "core/framework/IVekPlugIn.h"
#include "tests/support/StubPlugInUIHost.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/text/ZvTextUtilities.h"
#include "editor/ZvPlugInGenericUI.h"
#include "editor/header/ZvShellPlugInViewHeader.h"
#include "editor/logo/ZvPluginLogoView.h"
#include "editor/update/ZvPluginCheckForUpdateService.h"
#include "editor/update/ZvUpdateCheckSettings.h"
#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "tests/editor/update/LoopbackHttpsServer.h"

#include <memory>

namespace juce
{
// Declared by hand because the toolkit's public headers do not offer it. The signature must match
// the toolkit's own definition, or the program will not link.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{
using zvgallery::OpenMenu;
using zvgallery::openMenuOf;
using zvgallery::Sheet;

// The generic editor with a preference page and the magnification choices of the product editor.
class GalleryEditor : public ZvPlugInGenericUI
{
public:
    // The choices run from 40 to 250 in steps of 10, both ends included, which makes 22 entries.
    GalleryEditor(IVekPlugIn* p, IVekPlugInEnvironment* e) : ZvPlugInGenericUI(p, e)
    {
        tree.addGroup({ "UI Preferences",
                        { ZvPreferenceItem::makeColour("text_color", "Parameter Text Color", 0xffffffffu),
                          ZvPreferenceItem::makeInt("background", "Background Mode", 1,
                                                    { { "Light", 0 }, { "Dark", 1 }, { "Custom", 2 } }),
                          ZvPreferenceItem::makeFloat("ring_width", "Rings Width", 2.0f, 1.0f, 6.0f),
                          ZvPreferenceItem::makeBool("show_bevels", "Show Bevels", true) } });
        for (int m = 40; m <= 250; m += 10)
            magnificationChoices.push_back(m);
    }
    ZvPreferenceTree* GetPreferencesPage() override { return &tree; }
    // The controls in rows of eight, about as wide as the product's own editor.
    bool Initialize() override
    {
        if (!ZvPlugInGenericUI::Initialize())
            return false;
        int i = 0;
        for (auto* c : getChildren())
            if (c->isVisible())
            {
                // Only visible children use up a cell, so hidden ones leave no gaps. With i
                // counting from 0, the ninth control (i = 8) starts the second row at x 40, y 140.
                c->setTopLeftPosition(40 + (i % 8) * 110, 30 + (i / 8) * 110);
                ++i;
            }
        // As tall as the product editor at its smallest size, so the call-out pages have their room.
        setSize(930, std::max(460, 30 + ((i + 7) / 8) * 110 + 20));
        return true;
    }
    ZvPreferenceTree tree;
};

// The shell's view as the call-out sees it: the header over a holder with the editor.
class GalleryView : public juce::Component, public StubPlugInUIHost
{
public:
    // The editor is borrowed, not owned, and must outlive the view. It is placed in the holder and
    // the first layout is done before the header is connected to it.
    explicit GalleryView(GalleryEditor& e) : editor(e)
    {
        addAndMakeVisible(header);
        addAndMakeVisible(holder);
        holder.addAndMakeVisible(editor);
        layout();
        header.setPlugInUI(&editor, nullptr, 0);
    }
    // Undoes the constructor's links while the header and the holder still exist: the header lets
    // go of the editor first, then the editor leaves the holder.
    ~GalleryView() override
    {
        header.setPlugInUI(nullptr, nullptr, -1);
        holder.removeChildComponent(&editor);
    }
    // An inset widens the view instead of squeezing the editor: with the editor 930 wide and an
    // inset of 200 the view becomes 1130, unless the header needs more. The header spans the full
    // width, and only the holder moves to the right.
    void layout()
    {
        const int w = std::max(inset + editor.getWidth(), header.getMinimumWidth());
        setSize(w, 80 + editor.getHeight());
        header.setBounds(0, 0, w, 80);
        holder.setBounds(inset, 80, editor.getWidth(), editor.getHeight());
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF2B2B2B)); }

    IZvPlugInUI* getPlugInUI() const override { return &editor; }
    // Passes edits made in the editor on to the header, which would otherwise keep showing the old
    // value.
    void parameterChangedByUI(int index, double value) override { header.parameterChanged(index, value); }
    void setLeftInset(std::int32_t width) override
    {
        inset = width;
        layout();
    }

    GalleryEditor& editor;
    ZvShellPlugInViewHeader header;
    juce::Component holder;
    int inset = 0;
};

// Lends the component to a sheet with a margin of 10 on each side. It goes into the panel directly
// and not through add, because add would take ownership. The size is read on entry, so any layout
// change must be finished before the call. Afterwards the component has no parent and remains at
// 10, 10.
bool writeComponent(juce::Component& c, const juce::File& file, float scale)
{
    Sheet sheet(c.getWidth() + 20, c.getHeight() + 20);
    c.setTopLeftPosition(10, 10);
    sheet.panel.addAndMakeVisible(c);
    const bool ok = sheet.write(file, scale);
    sheet.panel.removeChildComponent(&c);
    return ok;
}

// The count is an upper limit: with an empty queue each call returns at once, so this never blocks
// waiting for a message. Messages posted by a handler during the loop count towards the limit too.
void pump(int messages)
{
    for (int i = 0; i < messages; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
}

// The array type accepts only literals of exactly four characters plus the terminator, so an
// identifier of the wrong length does not compile. The plug-in is changed first, so the header
// finds the new value when it is told.
void setValue(IVekPlugIn& p, ZvShellPlugInViewHeader& header, const char (&id)[5], double value)
{
    const int index = p.getParameterIndex(fourCC(id));
    p.setParameterValue(index, value);
    header.parameterChanged(index, value);
}

// One header per state, stacked on one page.
bool headerStates(IVekPlugIn& p, GalleryEditor& editor, const juce::File& out, float scale)
{
    struct State
    {
        const char* caption;
        std::function<void(ZvShellPlugInViewHeader&)> apply;
    };
    // The steps build on one another, as one header and one plug-in go through them in order:
    // Blend needs the snapshots copied in the step before, and comparing needs the earlier edit.
    // Reordering or removing an entry changes the ones after it.
    const State states[] = {
        { "factory default", [](ZvShellPlugInViewHeader&) {} },
        { "modified: Compare on, the readout in italics",
          [&](ZvShellPlugInViewHeader& h) { setValue(p, h, "afre", 180.0); } },
        { "compare: the preset's values shown, Compare off",
          [](ZvShellPlugInViewHeader& h) {
              // Setting the button silently changes only its look and runs no click handler, so
              // toggleCompare is called explicitly and takes effect once.
              h.getCompareButton().setToggleState(false, juce::dontSendNotification);
              h.toggleCompare();
              h.parameterChanged(-1, 0.0);
          } },
        { "A copied, B active and copied: Blend enabled",
          [&](ZvShellPlugInViewHeader& h) {
              h.getCompareButton().setToggleState(true, juce::dontSendNotification);
              h.toggleCompare();
              p.selectSnapshot(0, 2);
              p.selectSnapshot(1, 2);
              // The snapshot calls go straight to the plug-in, past the header, so it has to be
              // told afterwards. The index -1 is used where no single parameter is meant.
              h.parameterChanged(-1, 0.0);
          } },
        { "blended, Bypass on",
          [&](ZvShellPlugInViewHeader& h) {
              p.selectSnapshot(-2, 1);
              p.setBypass(true);
              h.getBypassButton().setToggleState(true, juce::dontSendNotification);
              h.parameterChanged(-1, 0.0);
          } },
    };
    // Five states give a height of 520. The last header ends at 490 and its caption at 504, so
    // both fit.
    Sheet sheet(640, 20 + static_cast<int>(std::size(states)) * 100);
    ZvShellPlugInViewHeader header;
    header.setSize(600, 80);
    header.setPlugInUI(&editor, nullptr, 0);
    bool ok = true;
    int y = 10;
    for (const State& s : states)
    {
        s.apply(header);
        header.refreshPresetReadout();
        // A picture is needed for each state, since a live header could only appear in its final
        // one. It is taken at the output scale, so a scale of 2 gives 1200 by 160 pixels for a box
        // of 600 by 80 and the text stays sharp.
        juce::Image shot = header.createComponentSnapshot(header.getLocalBounds(), true, scale);
        auto image = std::make_unique<ZvImageWidget>();
        image->SetImage(shot, false);
        sheet.add(std::move(image), { 20, y, 600, 80 }, s.caption);
        y += 100;
    }
    // The write stands before the && so that it runs even when ok is already false. The same
    // pattern below lets the remaining pages be produced after a failure.
    ok = sheet.write(zvgallery::pageFile(out, "header_states", scale), scale) && ok;
    header.setPlugInUI(nullptr, nullptr, -1);
    // The plug-in is shared with the caller's editor, so Bypass is switched off again. The edited
    // value and the snapshots remain, which is why this page suits the end of the run.
    p.setBypass(false);
    return ok;
}

// The header with its command and magnification menus open below their buttons.
bool headerMenus(GalleryView& view, const juce::File& out, float scale)
{
    auto& h = view.header;
    int initial = 0;
    auto commands = std::make_unique<OpenMenu>(openMenuOf(h.getCommandMenu(), initial), 0);
    // The last argument reaches make_unique as a reference and is read only when the OpenMenu is
    // built, after openMenuOf has filled it in. Calling the constructor directly would copy it in
    // an unspecified order and might highlight the wrong item.
    auto magnification = std::make_unique<OpenMenu>(openMenuOf(h.getMagnificationMenu(), initial), initial);
    const auto c = h.getCommandMenu().getBounds();
    const auto m = h.getMagnificationMenu().getBounds();
    // The 10 is the header picture's offset on the sheet and the 2 a small gap below the button.
    // The menu sizes must be read here, before the pointers are moved into the sheet.
    const juce::Rectangle<int> cb(10 + c.getX(), 10 + c.getBottom() + 2, commands->width, commands->height);
    const juce::Rectangle<int> mb(10 + m.getX(), 10 + m.getBottom() + 2, magnification->width, magnification->height);
    Sheet sheet(std::max(h.getWidth(), mb.getRight()) + 20, std::max(cb.getBottom(), mb.getBottom()) + 30);
    auto image = std::make_unique<ZvImageWidget>();
    image->SetImage(h.createComponentSnapshot(h.getLocalBounds(), true, scale), false);
    // Added first so that the menus, which overlap it, are drawn on top.
    sheet.add(std::move(image), { 10, 10, h.getWidth(), 80 }, "");
    sheet.add(std::move(commands), cb, "preset commands");
    sheet.add(std::move(magnification), mb, "magnification");
    return sheet.write(zvgallery::pageFile(out, "header_menus", scale), scale);
}
} // namespace

bool headerViewGallery(const juce::File& out, float scale)
{
    // The update answer the call-out's pages show, from a version-check server on 127.0.0.1.
    const juce::File folder = juce::File::createTempFile("zv_gallery_server");
    folder.createDirectory();
    bool ok = true;
    {
        // The inner scope ends the server before its folder is deleted.
        zvtest::LoopbackHttpsServer server(folder.getFullPathName().toStdString());
        server.setMode(zvtest::LoopbackHttpsServer::Mode::Reply,
                       R"({"updateAvailable": true, "updateVersion": "4.1.0.170",
                           "updateURL": "https://www.zvlabs.com/download/grolt",
                           "updateReleaseNotesURL": "https://www.zvlabs.com/notes/grolt-4.1",
                           "currentReleaseNotesURL": "https://www.zvlabs.com/notes/grolt-4.0",
                           "tipsAndTricksURL": "https://www.zvlabs.com/tips/grolt"})");
        // Endpoint and certificate are set before the environment and the editor exist, so that a
        // check started by either already goes to the local server.
        getShellSettings()->setValue(ZvUpdateCheckSettings::kEndpointKey, juce::String(server.endpoint()));
        ZvUpdateCheckSettings::TestTransport transport;
        transport.certificateFile = server.certificateFile().string();
        ZvUpdateCheckSettings::setTestTransport(transport);

        VekPlugInEnvironment environment;
        std::unique_ptr<IVekPlugInTypeGroup> group(createGroltPlugInTypeGroup(&environment));
        IVekPlugIn* plugIn = group->getType(1)->instantiatePlugIn(&environment, nullptr);
        if (plugIn == nullptr)
            return false;
        {
            // This scope destroys the view and then the editor before the plug-in they both use is
            // destroyed.
            GalleryEditor editor(plugIn, &environment);
            ok = editor.Initialize() && ok;
            GalleryView view(editor);
            // Looks the service up without creating one, so nothing is waited for if no check was
            // started. No message loop runs here, so the messages queued by then are handled by
            // the pump below, before the pages are drawn.
            if (auto* service = ZvPluginCheckForUpdateService::getInstanceWithoutCreating())
                service->waitForRequestToEnd();
            pump(50);
            view.header.layoutWidgetsTwoLines();
            ok = writeComponent(view, zvgallery::pageFile(out, "header_view", scale), scale) && ok;
            ok = headerMenus(view, out, scale) && ok;

            view.header.getLogoButton().mouseDown(juce::MouseEvent(
                juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                &view.header.getLogoButton(), &view.header.getLogoButton(), juce::Time(), {}, juce::Time(), 1, false));
            // If the press opened no call-out of the expected type, the result turns false but the
            // state page is still written.
            if (auto* logo = dynamic_cast<ZvPluginLogoView*>(view.header.getLogoView()))
                for (int i = 0; i < logo->getNumTabs(); ++i)
                {
                    const juce::String name = logo->getTab(i).getButtonText();
                    logo->showPage(name);
                    // The tab's text becomes the file name in lower case with underscores, so a
                    // tab reading "Release Notes" would give logo_callout_release_notes. Tabs need
                    // distinct texts, or a later page would replace an earlier one.
                    ok = writeComponent(view, zvgallery::pageFile(out, "logo_callout_" + name.replace(" ", "_").toLowerCase(), scale),
                                        scale) && ok;
                }
            else
                ok = false;
            view.header.closeLogoView();
            ok = headerStates(*plugIn, editor, out, scale) && ok;
        }
        plugIn->destroy();
        // Removed while the server and the test transport still exist. Deleting a null pointer
        // does nothing, so this also holds when the service was never created.
        delete ZvPluginCheckForUpdateService::getInstanceWithoutCreating();
        ZvUpdateCheckSettings::clearTestTransport();
        // The shell's settings outlive this function, so the key is removed to keep later checks
        // from using an endpoint that is about to close.
        getShellSettings()->removeValue(ZvUpdateCheckSettings::kEndpointKey);
    }
    folder.deleteRecursively();
    return ok;
}
