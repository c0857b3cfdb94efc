#include "widgets/base/ZvMenuPresenter.h"

#include "widgets/dialogs/ZvForegroundCheck.h"

namespace
{
class ToolkitMenuPresenter final : public ZvMenuPresenter
{
public:
    void show(const juce::PopupMenu& menu, juce::Component* owner, int initialId,
              std::function<void(int)> done) override
    {
        const auto mouse = juce::Desktop::getMousePosition();
        auto options = juce::PopupMenu::Options()
                           .withTargetScreenArea({mouse.x, mouse.y, 1, 1})
                           .withItemThatMustBeVisible(initialId)
                           .withInitiallySelectedItem(initialId);
        if (owner != nullptr)
            options = options.withTargetComponent(owner);
        juce::Component::SafePointer<juce::Component> safe(owner);
        const bool hadOwner = owner != nullptr;
        auto shown = [safe, hadOwner, done = std::move(done)](int result) {
            if (hadOwner && safe == nullptr)
                return;
            if (done)
                done(result);
        };
        // The toolkit closes a menu it made while it counted the module as in the background at the next mouse
        // event it hears, the press that opened the menu among them. When the focus-in that ends that is
        // still queued, the menu is made once the toolkit has heard it.
        if (ZvForegroundCheck::takeQueuedFocusFirst())
        {
            juce::MessageManager::callAsync([menu, options, safe, hadOwner, shown = std::move(shown)]() mutable {
                if (!hadOwner || safe != nullptr)
                    juce::PopupMenu(menu).showMenuAsync(options, std::move(shown));
            });
            return;
        }
        juce::PopupMenu(menu).showMenuAsync(options, std::move(shown));
    }
};

ZvMenuPresenter*& current()
{
    static ZvMenuPresenter* presenter = nullptr;
    return presenter;
}
} // namespace

ZvMenuPresenter& ZvMenuPresenter::get()
{
    static ToolkitMenuPresenter toolkit;
    return current() != nullptr ? *current() : toolkit;
}

void ZvMenuPresenter::set(ZvMenuPresenter* presenter) { current() = presenter; }
