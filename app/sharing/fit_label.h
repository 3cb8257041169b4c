// A label whose text always stays inside it: the font steps down, to a floor, until the wrapped
// text fits the label's box; a text still too long at the floor is cut with an ellipsis. The
// label keeps its place and size whatever it is given to show.
#pragma once

#include <QFont>
#include <QLabel>

namespace lw {

class FitLabel : public QLabel {
    Q_OBJECT
public:
    FitLabel(const QString& text, QWidget* parent);
    // Shows `text` in the largest size up to the label's own that fits.
    void setText(const QString& text);
    // Chooses the size again, for the text and the box the label now has.
    void fit();
    // The smallest size the text is shown in, in points.
    static constexpr double floorPoints = 6.0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool fitsWith(const QFont& font, const QString& text) const;
    int flags() const;

    QFont own_;      // the size the label shows a text in when it fits
    QString fitted_; // the text the font was chosen for
    QSize fittedSize_;
};

} // namespace lw
