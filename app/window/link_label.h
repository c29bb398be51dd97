#pragma once

// A label showing links, which the keyboard reaches as it reaches a button:
// one Tab (Shift+Tab) arrives with its first (last) link marked, so Enter opens
// it at once; further presses step from link to link and then leave the label.

#include <QLabel>

namespace tovask::ui {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    // `html` is rich text; the label is a Tab stop whatever it shows, so give
    // it text that shows a link (see showsLink).
    explicit LinkLabel(const QString& html, QWidget* parent = nullptr);

    // Whether the rich text `html` shows at least one link.
    static bool showsLink(const QString& html);

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};

}  // namespace tovask::ui
