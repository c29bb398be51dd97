#pragma once

// The command bar's overflow popup: its overflowed primary commands and its
// secondary commands as full-width rows under the More button, with a group
// divider between the two kinds. It knows nothing of the bar's model: the bar
// hands it lists of actions and three callbacks.

#include <QList>
#include <QPointer>
#include <functional>

#include "kit/dialogs_flyouts/flyout.h"

class QAction;

namespace fluent::scrolling {
class ScrollView;
}

namespace fluent::menus_toolbars::detail {

class CommandBarOverflowPopup : public dialogs_flyouts::Flyout {
    Q_OBJECT
public:
    enum SectionKind { Command = 0, Separator = 1, GroupSeparator = 2 };
    struct Section {
        QPointer<QAction> action;
        int kind = Command;
    };

    CommandBarOverflowPopup(QWidget* bar, QWidget* moreButton, std::function<void(QAction*)> activate,
                            std::function<void(bool)> onClosed, std::function<void()> onAnchorPressed);
    ~CommandBarOverflowPopup() override;

    // Both lists in model order with separators already collapsed.
    void setSections(const QList<QAction*>& overflowed, const QList<QAction*>& secondary);
    void openWith(bool focusFirst);
    bool hasCommandEntry() const;
    bool restoreFocusOnClose() const { return m_restoreFocusOnClose; }
    void setRestoreFocusOnClose(bool restore) { m_restoreFocusOnClose = restore; }

    QPoint computePosition() override;

    const QList<Section>& sectionsForTesting() const { return m_sections; }
    QList<QWidget*> rowsForTesting() const { return m_rows; }
    scrolling::ScrollView* scrollViewForTesting() const { return m_scrollView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void syncActions();
    QList<QWidget*> focusableRows() const;
    QWidget* focusedRow() const;
    void focusRow(int index);
    void moveFocus(int step);
    void focusAction(QAction* action, int fallbackIndex);
    bool focusInside() const;
    void ensureVisible(QWidget* row);

    QPointer<QWidget> m_bar;
    QPointer<QWidget> m_moreButton;
    scrolling::ScrollView* m_scrollView = nullptr;
    QWidget* m_content = nullptr;
    QList<Section> m_sections;
    QList<QWidget*> m_rows;
    std::function<void(QAction*)> m_activate;
    std::function<void(bool)> m_onClosed;
    std::function<void()> m_onAnchorPressed;
    bool m_restoreFocusOnClose = false;
};

}  // namespace fluent::menus_toolbars::detail
