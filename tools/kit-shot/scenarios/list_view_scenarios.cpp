// ListView scenarios: a single-selection list with a hovered row, and a
// multi-selection list next to an empty list showing its placeholder.

#include <QApplication>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QStringListModel>
#include <QTimer>
#include <QWidget>

#include "kit/collections/list_view.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::collections::ListView;
using fluent::collections::SelectionMode;

namespace {

// The model is parented to the view and deleted with it; every list is a fixed 240×250.
ListView* makeList(QWidget* parent, const QStringList& rows) {
    auto* view = new ListView(parent);
    auto* model = new QStringListModel(rows, view);
    view->setModel(model);
    view->setFixedSize(240, 250);
    return view;
}

// Six rows, so rows 0 to 5 exist for the selections and the hover below.
const QStringList kRows = {
    QStringLiteral("Camera 1"),       QStringLiteral("Camera 2 (main stage)"),
    QStringLiteral("Screen capture"), QStringLiteral("Window capture"),
    QStringLiteral("Media file"),     QStringLiteral("A very long source name that does not fit")};

void hoverRow(ListView* view, int row) {
    // Deferred until after the window is shown, so visualRect gives the row's laid-out position.
    QTimer::singleShot(0, view, [view, row] {
        const QPointF pos = view->visualRect(view->model()->index(row, 0)).center();
        const QPointF global = view->viewport()->mapToGlobal(pos);
        // The enter event's old position is (-1, -1), outside the viewport, so the pointer has
        // entered from outside.
        QHoverEvent enter(QEvent::HoverEnter, pos, global, QPointF(-1, -1));
        QApplication::sendEvent(view->viewport(), &enter);
        // The move keeps the old and new positions the same, the centre of the row.
        QHoverEvent move(QEvent::HoverMove, pos, global, pos);
        QApplication::sendEvent(view->viewport(), &move);
        // The viewport is repainted, so the hovered row's look is drawn before capture.
        view->viewport()->update();
    });
}

}  // namespace

KIT_SHOT_SCENARIO(listSelectionHover, "list-view/selection-hover",
                  "ListView: row 2 selected with its pill, row 4 hovered, header text") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    ListView* view = makeList(w, kRows);
    view->setHeaderText(QStringLiteral("Sources"));
    // The selected-row indicator animation is off, so the pill is drawn where it ends up.
    view->setSelectedIndicatorAnimationEnabled(false);
    // In single selection, making row 2 current also selects it.
    view->setCurrentIndex(view->model()->index(2, 0));
    layout->addWidget(view);
    // Row 4 is hovered while row 2 stays selected, so both looks appear at once.
    hoverRow(view, 4);
    return w;
}

KIT_SHOT_SCENARIO(listMultipleAndPlaceholder, "list-view/multiple-placeholder",
                  "ListView: Multiple mode with rows 0, 1 and 3 selected; an empty list with a placeholder") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    ListView* multi = makeList(w, kRows);
    multi->setSelectionMode(SelectionMode::Multiple);
    multi->setSelectedIndicatorAnimationEnabled(false);
    for (int row : {0, 1, 3})
        multi->selectionModel()->select(multi->model()->index(row, 0), QItemSelectionModel::Select);
    layout->addWidget(multi);
    // An empty model, so only the placeholder text is drawn.
    ListView* empty = makeList(w, {});
    empty->setPlaceholderText(QStringLiteral("No sources yet"));
    layout->addWidget(empty);
    return w;
}
