// GridView and FlowView scenarios: selected cells and tiles, and a drag of the
// selection in progress (veil or gap, insertion marker, stacked image with badge).

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include "kit/collections/flow_view.h"
#include "kit/collections/grid_view.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::collections::FlowView;
using fluent::collections::GridView;
using fluent::collections::SelectionMode;

namespace {

const QStringList kScenes = {QStringLiteral("Opening"), QStringLiteral("Host"),    QStringLiteral("Guest"),
                             QStringLiteral("Split"),   QStringLiteral("Slides"),  QStringLiteral("Break"),
                             QStringLiteral("Q & A"),   QStringLiteral("Credits"), QStringLiteral("Outro")};

// Builds a mouse event at `pos` in the target's coordinates and delivers it at once. For a move
// the changed button is Qt::NoButton, because a move changes no button; press and release report
// Qt::LeftButton, while `buttons` carries the held buttons.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses on `from`, passes the drag distance and stops over `to`.
template <typename View>
void dragInProgress(View* view, int fromRow, QPoint to) {
    // The events go to the viewport, because visualRect is in viewport coordinates and item views
    // take their mouse input there.
    QWidget* vp = view->viewport();
    // The press lands at the centre of the source row's cell, so it hits that item and not a gap.
    const QPoint from = view->visualRect(view->model()->index(fromRow, 0)).center();
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The first move goes 4 px beyond the start-drag distance to the right of the press point, so
    // the gesture has become a drag before the pointer jumps to `to`.
    sendMouse(vp, QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 4, 0), Qt::LeftButton);
    // No release follows, so the drag is still in progress when the view is captured.
    sendMouse(vp, QEvent::MouseMove, to, Qt::LeftButton);
}

// The views bring no delegate of their own; a caller's tile card shows the selection.
class TileDelegate : public QStyledItemDelegate {
public:
    // The colours are copied when the delegate is built; a later change to the view's theme does
    // not reach it.
    TileDelegate(const fluent::ThemeColors& colors, QObject* parent) : QStyledItemDelegate(parent), m_colors(colors) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // save and restore keep this delegate's pen, brush, font and render hint out of the view's
        // later painting.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The card is inset 2 px on every side, so neighbouring cards show a gap and the 2 px
        // selection pen stays inside the cell.
        const QRectF card = QRectF(option.rect).adjusted(2, 2, -2, -2);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // Selection shows only as an outline: 2 px in the accent colour when selected, 1 px in the
        // card stroke otherwise.
        painter->setPen(QPen(selected ? m_colors.accentDefault : m_colors.strokeCard, selected ? 2 : 1));
        // Hover changes only the fill, so a hovered selected card keeps its accent outline.
        painter->setBrush(option.state.testFlag(QStyle::State_MouseOver) ? m_colors.controlSecondary
                                                                         : m_colors.controlDefault);
        painter->drawRoundedRect(card, 6, 6);
        painter->setPen(m_colors.textPrimary);
        painter->setFont(option.font);
        painter->drawText(card, Qt::AlignCenter, index.data().toString());
        painter->restore();
    }

private:
    // A copy of the theme colours, not a reference, so it stays valid whatever happens to the
    // source.
    fluent::ThemeColors m_colors;
};

// Builds a nine-cell grid with cells 1 and 3 selected; the model and delegate are parented to the
// view, so both are deleted with it.
GridView* makeGrid(QWidget* parent) {
    auto* view = new GridView(parent);
    auto* model = new QStandardItemModel(view);
    for (const QString& name : kScenes) {
        auto* item = new QStandardItem(name);
        // Each item's size hint matches the 96×72 cell size set below.
        item->setData(QSize(96, 72), Qt::SizeHintRole);
        item->setTextAlignment(Qt::AlignCenter);
        model->appendRow(item);
    }
    view->setCellSize(QSize(96, 72));
    view->setItemDelegate(new TileDelegate(view->themeColors(), view));
    // The model is set before any selection is made, because setModel gives the view a new
    // selection model for this model.
    view->setModel(model);
    view->setSelectionMode(SelectionMode::Multiple);
    view->setHeaderText(QStringLiteral("Scenes"));
    // Width 3 × 100 + 12 = 312 px, height 300 px.
    view->setFixedSize(3 * 100 + 12, 300);
    // Select adds each row without clearing the others, so rows 1 and 3 end up selected together.
    for (int row : {1, 3}) view->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select);
    return view;
}

FlowView* makeFlow(QWidget* parent) {
    auto* view = new FlowView(parent);
    view->setItemDelegate(new TileDelegate(view->themeColors(), view));
    auto* model = new QStandardItemModel(view);
    // One width per scene; this array has nine entries, so kScenes must not grow past nine.
    const int widths[] = {120, 80, 150, 96, 64, 130, 110, 90, 140};
    for (int i = 0; i < kScenes.size(); ++i) {
        auto* item = new QStandardItem(kScenes.at(i));
        // Rows 0, 3 and 6 are 64 px tall and the rest 48 px; for example row 3 is 96×64 and row 4
        // is 64×48, which gives the mixed tile sizes.
        item->setData(QSize(widths[i], i % 3 == 0 ? 64 : 48), Qt::SizeHintRole);
        item->setTextAlignment(Qt::AlignCenter);
        model->appendRow(item);
    }
    view->setModel(model);
    view->setSelectionMode(SelectionMode::Multiple);
    view->setHeaderText(QStringLiteral("Sources"));
    view->setFixedSize(360, 300);
    // Rows 2 and 4 are selected; the drag below starts on row 2, so both travel.
    for (int row : {2, 4}) view->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select);
    return view;
}

// Wraps whatever the factory builds in a margin-free horizontal layout, passing the wrapper as the
// view's parent.
QWidget* host(QWidget* (*make)(QWidget*)) {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(make(w));
    return w;
}

}  // namespace

KIT_SHOT_SCENARIO(gridSelection, "grid-view/selection", "GridView: header, cells 1 and 3 selected") {
    // The lambda captures nothing, so it converts to the plain function pointer that host takes.
    return host([](QWidget* parent) -> QWidget* { return makeGrid(parent); });
}

KIT_SHOT_SCENARIO(gridDrag, "grid-view/drag",
                  "GridView: the selected cells 1 and 3 dragged to the front: veils, marker, badge 2") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    GridView* view = makeGrid(w);
    // Reordering is switched on before the drag is sent; the shared makeGrid leaves it off for the
    // selection shot.
    view->setCanReorderItems(true);
    layout->addWidget(view);
    // A zero timer runs the drag on the first event-loop turn, once the view is laid out and its
    // cell rects are final; with `view` as context, the call is dropped if the view is gone.
    QTimer::singleShot(0, view, [view] {
        // The press must land on a selected cell so that the selection travels.
        const QRect first = view->visualRect(view->model()->index(0, 0));
        // The drag stops 6 px inside the left edge of cell 0 at half its height, so the drop point
        // is in front of the first cell.
        dragInProgress(view, 1, first.topLeft() + QPoint(6, first.height() / 2));
    });
    return w;
}

KIT_SHOT_SCENARIO(flowSelection, "flow-view/selection", "FlowView: tiles of mixed sizes, 2 and 4 selected") {
    return host([](QWidget* parent) -> QWidget* { return makeFlow(parent); });
}

KIT_SHOT_SCENARIO(flowDrag, "flow-view/drag",
                  "FlowView: tiles 2 and 4 dragged before tile 1: gap, marker and stacked image with badge") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    FlowView* view = makeFlow(w);
    // As in the grid drag, reordering must be on before the simulated drag.
    view->setCanReorderItems(true);
    layout->addWidget(view);
    QTimer::singleShot(0, view, [view] {
        // The target is read inside the deferred call, after layout, because the flow tiles have
        // mixed sizes and only then have their final positions.
        const QRect second = view->visualRect(view->model()->index(1, 0));
        // The press is on selected tile 2 and stops 2 px inside the left edge of tile 1, before
        // that tile.
        dragInProgress(view, 2, second.topLeft() + QPoint(2, second.height() / 2));
    });
    return w;
}
