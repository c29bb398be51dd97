/*
 * Implements the suggestion drop-down as a non-modal, non-dimming Flyout anchored to the owning
 * box, holding a ListView over a QStringListModel. A delegate paints each row with a theme-colored
 * rounded highlight and elided text. The owner pushes strings with setSuggestions and then calls
 * present, which sizes the popup to at most kMaxVisibleRows rows, opens it or moves it if already
 * open, and masks out the area over the box. Row clicks reach the owner through the
 * onSuggestionChosen callback as a row index; the list never takes focus.
 */
#include "kit/textfields/suggest/suggestion_list_popup.h"

#include <QPainter>
#include <QStringListModel>
#include <algorithm>
#include <cmath>

#include "kit/collections/list_view.h"
#include "kit/core/fluent_element.h"
#include "kit/core/painting.h"
#include "kit/core/text_ink.h"
#include "kit/overlay/presentation.h"
#include "kit/textfields/suggest/auto_suggest_box.h"

namespace fluent::textfields {

AutoSuggestItemDelegate::AutoSuggestItemDelegate(const FluentElement* themeSource, QObject* parent)
    : QStyledItemDelegate(parent), m_themeSource(themeSource) {}

void AutoSuggestItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // Without a theme source there are no colors or fonts to use, so the row is left unpainted.
    if (!index.isValid() || !m_themeSource) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = m_themeSource->themeColors();
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    QColor background(Qt::transparent);
    // Disabled rows never get a highlight; for enabled rows selection takes priority over hover.
    if (enabled) {
        if (option.state.testFlag(QStyle::State_Selected))
            background = c.subtleTertiary;
        else if (option.state.testFlag(QStyle::State_MouseOver))
            background = c.subtleSecondary;
    }
    const double radius = m_themeSource->radiusTokens().control;
    if (background.alpha() > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(background);
        // The 2 by 3 pixel inset leaves a 6 pixel vertical gap between the highlights of adjacent
        // rows, although the rows themselves touch.
        painter->drawRoundedRect(QRectF(option.rect.adjusted(2, 3, -2, -3)), radius, radius);
    }
    const QFont font = typographyFont(m_themeSource->typography(fontRole));
    painter->setFont(font);
    painter->setPen(enabled ? c.textPrimary : c.textDisabled);
    // Text runs 12 pixels in from the left and stops 8 pixels short of the right edge.
    const QRectF t = QRectF(option.rect).adjusted(12, 0, -8, 0);
    const QFontMetricsF fm(font);
    // Text too wide for the rounded width is cut with a trailing ellipsis.
    const QString elided = fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::round(t.width()));
    painter->drawText(t.translated(0, inkCenterOffset(t, font, elided)), Qt::AlignLeft | Qt::AlignVCenter, elided);
    painter->restore();
}

QSize AutoSuggestItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Only the height matters here; the view supplies the row width, and the shared itemHeight
    // keeps every row identical for the popup's size sum.
    return QSize(0, itemHeight);
}

SuggestionListPopup::SuggestionListPopup(AutoSuggestBox* owner) : Flyout(owner), m_owner(owner) {
    setObjectName(QStringLiteral("AutoSuggestBoxSuggestionPopup"));
    setAnimationEnabled(false);
    setPlacement(Auto);
    setAnchorOffset(4);
    setModal(false);
    setDim(false);
    setClosePolicy(ClosePolicy(CloseOnPressOutside | CloseOnEscape));
    // Opening must not pull focus, or typing in the box would stop as soon as the list appears.
    setFocusOnOpen(false);

    m_model = new QStringListModel(this);
    m_list = new collections::ListView(this);
    m_list->setObjectName(QStringLiteral("AutoSuggestBoxSuggestionList"));
    m_list->setModel(m_model);
    // The popup is the delegate's theme source, and the list owns the delegate.
    m_delegate = new AutoSuggestItemDelegate(this, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setBorderVisible(false);
    m_list->setBackgroundVisible(false);
    m_list->setProperty("fluentPreserveParentSurface", true);
    m_list->viewport()->setProperty("fluentPreserveParentSurface", true);
    m_list->setScrollChainingEnabled(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(collections::SelectionMode::Single);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAttribute(Qt::WA_MouseTracking);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows sit edge to edge: the popup is sized to whole rows of itemHeight.
    m_list->setSpacing(0);
    m_list->setStyleSheet(
        QStringLiteral("QListView { background: transparent; border: none; outline: none; }"
                       "QListView::item { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    // The box keeps the keyboard focus while the list is open.
    m_list->setFocusPolicy(Qt::NoFocus);

    connect(m_list, &collections::ListView::itemClicked, this, [this](int index) {
        // The index is checked against the model and the callback may be unset, so stray or late
        // clicks are dropped.
        if (index >= 0 && index < m_model->rowCount() && onSuggestionChosen) onSuggestionChosen(index);
    });
}

SuggestionListPopup::~SuggestionListPopup() {
    // Clearing the callback first means no click during teardown can reach the owner.
    onSuggestionChosen = nullptr;
}

void SuggestionListPopup::setSuggestions(const QStringList& suggestions) {
    m_model->setStringList(suggestions);
    // A new list always starts scrolled to its first row.
    m_list->scrollToTop();
    m_list->doItemsLayout();
    m_list->viewport()->update();
}

void SuggestionListPopup::present() {
    // With no owner or no rows there is nothing to anchor or show, so the popup closes and drops
    // its mask.
    if (!m_owner || m_model->rowCount() == 0) {
        clearMask();
        close();
        return;
    }
    const int n = m_model->rowCount();
    // Example: with 3 suggestions, an itemHeight of 40 and kMaxVisibleRows above 3, the list is
    // 120 high and the popup 156; longer lists scroll.
    const int h = std::min(n, kMaxVisibleRows) * itemHeight;
    const int w = std::max(m_owner->width(), 120);
    // The extra 32 by 36 pixels leaves a 16 pixel margin at the sides and 18 at top and bottom
    // around the list placed below.
    setFixedSize(w + 32, h + 36);
    m_list->setGeometry(16, 18, w, h);
    m_list->doItemsLayout();
    m_list->viewport()->update();
    m_list->layoutScrollBars();

    setAnchor(m_owner);
    // An already open popup is only moved and raised, so a refresh does not reopen it.
    if (isOpen()) {
        move(computePosition());
        raise();
    } else {
        showAt(m_owner);
    }
    // The owner is checked again after showing, before it is used for the mask.
    if (!m_owner) return;
    // The transparent shadow margin must not cover the box or take its clicks.
    const QRect ownerRect = overlay::presentationRect(m_owner);
    QWidget* window = overlay::presentationWindow(m_owner);
    QRect inPopup = ownerRect;
    // The owner's rect is given in the presentation window, so it is mapped through global
    // coordinates into the popup's own.
    if (window) inPopup.moveTopLeft(mapFromGlobal(window->mapToGlobal(ownerRect.topLeft())));
    // One extra pixel on each side also keeps the box's border clear of the popup.
    setMask(QRegion(rect()).subtracted(QRegion(inPopup.adjusted(-1, -1, 1, 1))));
}

void SuggestionListPopup::onThemeChanged() {
    Flyout::onThemeChanged();
    update();
    // The list viewport is repainted as well, since the delegate reads theme colors only at paint
    // time.
    if (m_list) m_list->viewport()->update();
}

}  // namespace fluent::textfields
