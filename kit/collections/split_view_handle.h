#pragma once

// The focusable widget over one split-view handle: moves the handle from the
// keyboard and stands for it in the accessibility tree. Mouse events pass
// through to the view, which does hovering and dragging itself.

#include <QWidget>

namespace fluent::collections {
class SplitView;
}

namespace fluent::collections::detail {

class SplitViewHandle : public QWidget {
public:
    SplitViewHandle(SplitView* splitView, int handleIndex);
    ~SplitViewHandle() override;

    SplitView* splitView() const { return m_splitView; }
    int handleIndex() const { return m_handleIndex; }
    void setHandleIndex(int index) { m_handleIndex = index; }

    // The last position, minimum and maximum the accessibility notices saw.
    int cachedPosition = 0;
    int cachedMinimum = 0;
    int cachedMaximum = 0;

    // Resizes the panes at this handle to the leading pane's size + delta.
    bool moveBy(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SplitView* m_splitView;
    int m_handleIndex;
};

}  // namespace fluent::collections::detail
