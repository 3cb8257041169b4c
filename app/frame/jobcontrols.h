// Controls switched off while a job runs and given back their previous states at every end of
// the job, however it ends.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace lw {

class DisabledControls {
public:
    explicit DisabledControls(const QList<QWidget*>& controls);
    ~DisabledControls();
    DisabledControls(const DisabledControls&) = delete;
    DisabledControls& operator=(const DisabledControls&) = delete;

private:
    QList<QPair<QPointer<QWidget>, bool>> saved_;
};

} // namespace lw
