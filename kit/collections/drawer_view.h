/*
 * Declares the drawer as a QWidget that is also a FluentElement and QMLPlus. Each tunable is a Qt
 * property with a getter, a setter and a change signal, so bindings and C++ read the same state.
 * Every field lives behind the Private pointer, so adding state leaves the class layout unchanged.
 * Pointer input can reach the drawer through its own mouse handlers and through eventFilter. The
 * private drag helpers take global positions, which axisCoordinate reduces to a single axis.
 */
#pragma once

// A panel that slides in from one edge of its host window's overlay surface,
// optionally over a smoke scrim, carrying one content widget. Opened and closed
// by code, Escape, a press outside, dragging it, or dragging in from the edge.

#include <QMargins>
#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/widget_ownership.h"

// Forward declarations are enough here because the header only uses these types by pointer or
// reference.
class QPainterPath;
class QPropertyAnimation;

namespace fluent::overlay {
// Only handed out as a pointer for tests, so its definition is not needed by users of this header.
class OverlayCoordinator;
}

namespace fluent::collections {

class DrawerView : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
public:
    // The explicit values together with Q_ENUM make each edge available by name to the meta-object
    // system and to QML.
    enum class DrawerEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    Q_ENUM(DrawerEdge)
    enum CloseFlag { NoAutoClose = 0, CloseOnPressOutside = 1, CloseOnEscape = 2 };
    // ClosePolicy is QFlags<CloseFlag>, so both triggers can be combined as CloseOnPressOutside |
    // CloseOnEscape. NoAutoClose is 0, which is the empty set.
    Q_DECLARE_FLAGS(ClosePolicy, CloseFlag)
    Q_FLAG(ClosePolicy)

private:
    // These declarations sit under private yet still work, because moc reads Q_PROPERTY regardless
    // of access level.
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(DrawerEdge edge READ edge WRITE setEdge NOTIFY edgeChanged)
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(int drawerLength READ drawerLength WRITE setDrawerLength NOTIFY drawerLengthChanged)
    Q_PROPERTY(QMargins availableMargins READ availableMargins WRITE setAvailableMargins NOTIFY availableMarginsChanged)
    Q_PROPERTY(bool modal READ isModal WRITE setModal NOTIFY modalChanged)
    Q_PROPERTY(bool dim READ isDim WRITE setDim NOTIFY dimChanged)
    Q_PROPERTY(ClosePolicy closePolicy READ closePolicy WRITE setClosePolicy NOTIFY closePolicyChanged)
    Q_PROPERTY(bool interactive READ isInteractive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(int dragMargin READ dragMargin WRITE setDragMargin NOTIFY dragMarginChanged)
    Q_PROPERTY(int outerCornerRadius READ outerCornerRadius WRITE setOuterCornerRadius NOTIFY outerCornerRadiusChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
    Q_PROPERTY(QWidget* contentWidget READ contentWidget WRITE setContentWidget NOTIFY contentWidgetChanged)
    Q_PROPERTY(fluent::WidgetOwnership contentOwnership READ contentOwnership NOTIFY contentOwnershipChanged)

public:
    // The drawer lays itself out in the presentation window of `parent`.
    explicit DrawerView(QWidget* parent = nullptr);
    // Declared here and defined out of line so that std::unique_ptr<Private> is destroyed where
    // Private is a complete type.
    ~DrawerView() override;

    bool isOpen() const;
    DrawerEdge edge() const;
    double position() const;
    int drawerLength() const;
    QMargins availableMargins() const;
    bool isModal() const;
    bool isDim() const;
    ClosePolicy closePolicy() const;
    bool isInteractive() const;
    int dragMargin() const;
    int outerCornerRadius() const;
    bool animationEnabled() const;
    QWidget* contentWidget() const;
    WidgetOwnership contentOwnership() const;

    void setIsOpen(bool open);
    void setEdge(DrawerEdge edge);
    void setPosition(double position);
    void setDrawerLength(int length);
    void setAvailableMargins(const QMargins& margins);
    void setModal(bool modal);
    void setDim(bool dim);
    void setClosePolicy(ClosePolicy policy);
    void setInteractive(bool interactive);
    void setDragMargin(int margin);
    void setOuterCornerRadius(int radius);
    void setAnimationEnabled(bool enabled);
    // The single-argument overload gives the contentWidget property a void setter. It always
    // borrows the widget and discards the refusal result.
    void setContentWidget(QWidget* widget) { setContentWidget(widget, WidgetOwnership::Borrowed); }
    // Refused (false) for the drawer itself or one of its ancestors.
    bool setContentWidget(QWidget* widget, WidgetOwnership ownership);

    // Window coordinates of the drawer's host window.
    QRect availableRect() const;
    // Returned in the same window coordinates as availableRect.
    QRect drawerRect() const;
    bool containsGlobalPoint(const QPoint& globalPos) const;
    bool isInOpenDragZone(const QPoint& globalPos) const;
    QWidget* hostWindow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    // Hooks for tests that expose internal objects and the drag state; application code should not
    // rely on them.
    QPropertyAnimation* positionAnimationForTesting() const;
    overlay::OverlayCoordinator* coordinatorForTesting() const;
    bool isDraggingForTesting() const;

public slots:
    void open();
    void close();

signals:
    void isOpenChanged(bool open);
    // Signal parameters use fully qualified type names so moc and queued connections can match the
    // registered metatypes.
    void edgeChanged(fluent::collections::DrawerView::DrawerEdge edge);
    void positionChanged(double position);
    void drawerLengthChanged(int length);
    void availableMarginsChanged(QMargins margins);
    void modalChanged(bool modal);
    void dimChanged(bool dim);
    void closePolicyChanged(fluent::collections::DrawerView::ClosePolicy policy);
    void interactiveChanged(bool interactive);
    void dragMarginChanged(int margin);
    void outerCornerRadiusChanged(int radius);
    void animationEnabledChanged(bool enabled);
    void contentWidgetChanged(QWidget* widget);
    void contentOwnershipChanged(fluent::WidgetOwnership ownership);
    void aboutToShow();
    void aboutToHide();
    void opened();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Private;

    void relayout();
    void layoutContent();
    QPainterPath shapePath(const QRectF& rect) const;
    // The two flags let callers decide separately whether an owned widget is deleted and whether a
    // released widget gets its previous parent back.
    void releaseContent(bool deleteOwned, bool restoreParent);
    void onContentDestroyed();
    void animateTo(double target, int completion);
    void onAnimationFinished();
    void prepareShow();
    void finishOpen();
    void finishClose();
    void abortImmediately();
    void syncScrim();
    bool isHostAvailable() const;
    void beginDrag(const QPoint& globalPos, bool fromEdge);
    void dragMove(const QPoint& globalPos);
    void endDrag();
    void clearDrag();
    int axisCoordinate(const QPoint& globalPos) const;

    // Holds all drawer state; see the destructor note for why ~DrawerView is out of line.
    std::unique_ptr<Private> d;
};

// Supplies operator| on CloseFlag values so that combining them yields a ClosePolicy.
Q_DECLARE_OPERATORS_FOR_FLAGS(DrawerView::ClosePolicy)

}  // namespace fluent::collections
