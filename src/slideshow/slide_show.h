#pragma once

#include "browse/notice.h"
#include "main_window/picture_preparer.h"
#include "platform/picture_type/picture.h"
#include "platform/ui/form_instance.h"
#include "slideshow/form6.h"
#include "slideshow/show_state.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace main_window {
class Form1;
}

namespace slideshow {

// The timed show over the marked entries of Form1's hidden list File2, driven
// by Timer1 and the toolbar's Run, Pause, Play and Cancel; its state lives in
// Form1's controls. Attaches its handlers to the window it is given. Slides
// are loaded off the GUI thread, the coming one while the current one
// stands; a tick that finds its slide still being prepared shows it as soon
// as it is ready, and the show waits for nothing.
class SlideShow {
public:
    explicit SlideShow(main_window::Form1& form);
    ~SlideShow();
    SlideShow(const SlideShow&) = delete;
    SlideShow& operator=(const SlideShow&) = delete;

    void Image9_Click();   // Run
    void Image8_Click();   // Pause
    void Image7_Click();   // Play
    void Image11_Click();  // Cancel
    void Timer1_Timer();
    void Image10_Click();  // the speed dialog
    // The slide `by` away from the one shown comes now, within the show's
    // slides; the next one a whole interval later. A paused show stays paused.
    void Move(int by);

    State state() const { return ShowState(form_); }
    platform::FormInstance<Form6>& speedDialog() { return form6_; }

    // Wider than 16 bits, so a folder of more than 32,767 pictures is shown in full.
    std::int64_t slideCount = 0;
    std::int64_t slidePosition = 0;

private:
    std::optional<int> MarkedEntry(std::int64_t position, int count, const std::function<void()>& onError) const;
    std::optional<QString> SlidePath(int index) const;
    void Step(std::optional<int> entry);
    void SlideReady();
    void ShowEntry(int index);
    void Recover();
    void EndShow();
    void PrepareComing();
    void PrepareSlide(const QString& path);
    main_window::ShownPicture LoadSlide(const QString& path);
    void ShowNotRunning();

    main_window::Form1& form_;
    main_window::PicturePreparer preparer_;
    std::optional<int> late_;  // the entry a tick found still being prepared
    platform::FormInstance<Form6> form6_;
    browse::Notice<int>::Subscription moving_;
};

}  // namespace slideshow
