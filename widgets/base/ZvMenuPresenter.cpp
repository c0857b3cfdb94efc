#include "widgets/base/ZvMenuPresenter.h"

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
        juce::PopupMenu copy(menu);
        copy.showMenuAsync(options, [safe, hadOwner, done = std::move(done)](int result) {
            if (hadOwner && safe == nullptr)
                return;
            if (done)
                done(result);
        });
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
