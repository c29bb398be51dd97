#pragma once

// A page stack on QStackedWidget: the bottom item is the initial item, the top
// item the one shown. Each item records who owns it and reports its activation
// status; a change of the top item runs a slide or scale transition. Code that
// uses the QStackedWidget base directly, and item widgets destroyed elsewhere,
// keep the stack consistent.

#include <QStackedWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/widget_ownership.h"

class QParallelAnimationGroup;

namespace fluent::collections {

class StackView : public QStackedWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
public:
    enum class StackViewItemStatus { Inactive = 0, Activating = 1, Active = 2, Deactivating = 3 };
    Q_ENUM(StackViewItemStatus)
    enum class StackViewTransitionOperation { Push = 0, Pop = 1, Replace = 2, Clear = 3, None = 4 };
    Q_ENUM(StackViewTransitionOperation)
    enum class StackViewTransitionType { SlideFade = 0, ScaleFade = 1, Immediate = 2 };
    Q_ENUM(StackViewTransitionType)

    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QWidget* currentItem READ currentItem NOTIFY currentItemChanged)
    Q_PROPERTY(QWidget* initialItem READ initialItem WRITE setInitialItem NOTIFY initialItemChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(bool transitionAnimationEnabled READ transitionAnimationEnabled WRITE setTransitionAnimationEnabled
                   NOTIFY transitionAnimationEnabledChanged)
    Q_PROPERTY(
        int transitionDuration READ transitionDuration WRITE setTransitionDuration NOTIFY transitionDurationChanged)
    Q_PROPERTY(
        StackViewTransitionType transitionType READ transitionType WRITE setTransitionType NOTIFY transitionTypeChanged)
    Q_PROPERTY(fluent::WidgetOwnership defaultItemOwnership READ defaultItemOwnership WRITE setDefaultItemOwnership
                   NOTIFY defaultItemOwnershipChanged)

    using Status = StackViewItemStatus;
    using Operation = StackViewTransitionOperation;
    using TransitionType = StackViewTransitionType;

    explicit StackView(QWidget* parent = nullptr);
    ~StackView() override;

    int depth() const;
    QWidget* currentItem() const;
    QWidget* initialItem() const;
    bool isBusy() const;
    Qt::Orientation orientation() const;
    bool transitionAnimationEnabled() const;
    int transitionDuration() const;
    StackViewTransitionType transitionType() const;
    WidgetOwnership defaultItemOwnership() const;
    // The last status reported for the widget's item; Inactive for a widget that is no item.
    StackViewItemStatus itemStatus(const QWidget* widget) const;
    WidgetOwnership itemOwnership(const QWidget* widget) const;

    void setInitialItem(QWidget* widget);
    // Replaces the whole stack by one item; a null widget clears the stack.
    // A widget that already is an item stays (with the new ownership); the
    // others are let go. False while busy or inside another operation.
    bool setInitialItem(QWidget* widget, WidgetOwnership ownership);
    bool clear();
    // Removes the top item with a Pop transition; false with fewer than two items.
    bool pop();
    // Puts a widget that is no item yet on top with a Push transition.
    bool push(QWidget* widget);
    bool push(QWidget* widget, WidgetOwnership ownership);

    void setOrientation(Qt::Orientation orientation);
    void setTransitionAnimationEnabled(bool enabled);
    void setTransitionDuration(int durationMs);
    void setTransitionType(StackViewTransitionType type);
    void setDefaultItemOwnership(WidgetOwnership ownership);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    QParallelAnimationGroup* transitionGroupForTesting() const;

public slots:
    // Bring an existing page (by the base's index) to the top without a transition.
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* widget);

signals:
    void depthChanged(int depth);
    void currentItemChanged(QWidget* item);
    void initialItemChanged(QWidget* item);
    void busyChanged(bool busy);
    void orientationChanged(Qt::Orientation orientation);
    void transitionAnimationEnabledChanged(bool enabled);
    void transitionDurationChanged(int durationMs);
    void transitionTypeChanged(fluent::collections::StackView::StackViewTransitionType type);
    void defaultItemOwnershipChanged(fluent::WidgetOwnership ownership);
    void itemPushed(QWidget* item);
    void itemPopped(QWidget* item);
    void itemReplaced(QWidget* oldItem, QWidget* newItem);
    void itemStatusChanged(QWidget* item, fluent::collections::StackView::StackViewItemStatus status);
    void transitionStarted(fluent::collections::StackView::StackViewTransitionOperation operation, QWidget* fromItem,
                           QWidget* toItem);
    void transitionFinished(fluent::collections::StackView::StackViewTransitionOperation operation, QWidget* fromItem,
                            QWidget* toItem);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Private;
    struct Entry;
    class OperationScope;

    bool refused() const;
    int indexOfItem(const QWidget* widget) const;
    QWidget* topWidget() const;
    QWidget* bottomWidget() const;
    void releaseEntry(Entry& entry, bool immediate);
    void clearEntries(bool immediate);
    void prepareItem(QWidget* widget);
    void layoutItems();
    void setItemStatus(QWidget* widget, StackViewItemStatus status);
    Entry makeEntry(QWidget* widget, QWidget* previousParent, WidgetOwnership ownership, StackViewItemStatus status);
    void baseSetCurrent(QWidget* widget);
    void bringToTop(QWidget* widget, bool setBaseCurrent);
    void adopt(QWidget* widget);
    void onBaseCurrentChanged(int index);
    void onBaseWidgetRemoved();
    void onItemDestroyed(const QObject* object);
    struct StackShape {
        QWidget* top = nullptr;
        QWidget* bottom = nullptr;
        int depth = 0;
    };
    StackShape shape() const;
    // Emits depth, initial and current item changes against the shape taken
    // before; false when a handler destroyed the view.
    bool emitStackChanges(const StackShape& before);
    void startTransition(StackViewTransitionOperation operation, QWidget* outgoing, QWidget* incoming,
                         QList<Entry> entries);
    void finishTransition();

    std::unique_ptr<Private> d;
};

}  // namespace fluent::collections
