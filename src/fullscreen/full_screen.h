#pragma once

#include "fullscreen/form2.h"
#include "fullscreen/zoom.h"
#include "main_window/form1.h"
#include "main_window/picture_preparer.h"
#include "platform/ui/form_instance.h"

#include <optional>

namespace fullscreen {

// The main window's ways into the full-screen viewer (a click on the preview
// picture or the preview box, and the "Full Screen View" toolbar button),
// and the viewer's stepping through File1 and zooming.
//
// Pictures are prepared at the screen's size ahead of being asked for: while
// the viewer is closed, the previewed file (so that opening it only shows
// it); while it is open, the next and the previous file. At most two are
// held, each step abandons what it no longer needs, and nothing is kept
// ahead while memory is short.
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
    // Whether the picture for this path is ready to be shown at once.
    bool Prepared(const QString& path) const { return preparer_.Ready(path); }
    // Whether the viewer's picture is the file it shows, drawn at the
    // screen's size or drawing itself there (not a stand-in).
    bool Drawn() const { return showing_; }

private:
    QSize ScreenTwips() const;
    QString PictureName() const;
    void Run(Command command, QPoint at);
    void Step(Command command);
    void MoveShow(Command command);
    void Show(const QString& path);
    void ShowPicture(const platform::PicturePtr& picture, const QImage& drawing);
    void ShowPreviewsPicture(bool standingIn);
    void ZoomBy(Command command, QPoint at);
    void Pan(QPoint by);
    void Place(Form2& viewer);
    void PrepareAhead();
    void Arrived(const QString& path);
    void SelectionChanged();
    void ShownChanged();
    void Closing();
    void SlideShown(const QString& path);
    bool ShowExists() const;
    // The files stepped through: File1's, or while a show exists its slides.
    const platform::FileListBox& Files() const;
    QString Previewed() const;
    std::optional<int> IndexOf(const QString& path) const;
    std::optional<QString> EntryPath(int index) const;
    std::optional<main_window::PicturePreparer::Request> ScreenRequest(const QString& path) const;

    main_window::Form1& form1_;
    main_window::PicturePreparer preparer_;
    platform::FormInstance<Form2> form2_;
    QString shown_;             // the file the viewer shows or is about to show
    bool showing_ = false;      // whether the viewer's picture is shown_'s, drawn or drawing itself
    std::optional<Zoom> zoom_;  // while the picture is zoomed
    browse::Notice<>::Subscription selecting_;
    browse::Notice<>::Subscription previewing_;
    browse::Notice<QString>::Subscription following_;
};

}  // namespace fullscreen
