#pragma once

#include "platform/ui/form.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {

// The one instance of a form: loaded on first use (which runs its Form_Load),
// unloaded on request or when the user closes it, loaded afresh with its
// design settings the next time.
template <class F>
class FormInstance {
public:
    explicit FormInstance(std::function<std::unique_ptr<F>()> make) : make_(std::move(make)) {}
    ~FormInstance() { form_.reset(); }

    F& Load() {
        if (!form_) {
            form_ = make_();
            form_->onClose = [this] { Unload(); };
            form_->finishDesign();
            form_->Form_Load();
        }
        return *form_;
    }
    // Shows the form modeless, bringing a shown one forward; a centred one
    // opens on the screen `over` is on.
    void Show(const Form* over = nullptr) { Load().Show(over); }
    bool Loaded() const { return form_ != nullptr; }
    F* get() const { return form_.get(); }

    // The window closes at once (so the program ends with its last window);
    // the object lives until the handler that unloaded it (often one of its
    // own) has returned.
    void Unload() {
        if (!form_) return;
        F* unloaded = form_.release();
        unloaded->widget()->close();  // its close event finds nothing left to unload
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [unloaded] { delete unloaded; }, Qt::QueuedConnection);
    }

private:
    std::function<std::unique_ptr<F>()> make_;
    std::unique_ptr<F> form_;
};

}  // namespace platform
