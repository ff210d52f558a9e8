#pragma once

#include "fullscreen/form2.h"
#include "main_window/form1.h"
#include "platform/ui/form_instance.h"

namespace fullscreen {

// The main window's ways into the full-screen viewer: a click on the preview
// picture or the preview box, and the "Full Screen View" toolbar button.
class FullScreen {
public:
    explicit FullScreen(main_window::Form1& form);
    ~FullScreen();
    FullScreen(const FullScreen&) = delete;
    FullScreen& operator=(const FullScreen&) = delete;

    // While a file is previewed, opens the viewer, or refreshes the open one,
    // on the preview's picture; otherwise says that no file is selected.
    void Image1_Click();
    void Picture1_Click();
    void Image3_Click();

    // The loaded viewer, or nullptr.
    Form2* Viewer() const { return form2_.get(); }

private:
    QString PictureName() const;
    void FitAndCentre(Form2& viewer, QSize screenTwips);
    void PreviewChanged();

    main_window::Form1& form1_;
    platform::FormInstance<Form2> form2_;
    QString shownPath_;  // the file of the picture the viewer shows
    browse::Notice<>::Subscription followsPreview_;
};

}  // namespace fullscreen
