// Disabling a job's controls and restoring them.
#include "frame/jobcontrols.h"

namespace lw {

DisabledControls::DisabledControls(const QList<QWidget*>& controls) {
    for (QWidget* control : controls) {
        saved_.append({QPointer<QWidget>(control), control->isEnabled()});
        control->setEnabled(false);
    }
}

DisabledControls::~DisabledControls() {
    for (const auto& [control, enabled] : saved_) {
        if (control) control->setEnabled(enabled);
    }
}

} // namespace lw
