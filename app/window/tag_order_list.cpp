/*
 * Draws each item as a rounded chip and handles its own dragging, Delete and Ctrl+Left/Right, but
 * never moves or removes items: it reports requests through moveRequested and removeRequested and
 * leaves the change to the owner. A drag shows a grabbed pixmap in a floating label, dims the
 * source chip and draws an insertion line. For the slide, capturePositions records where chips are
 * drawn, the owner edits the items, and animateFromPositions stores old-minus-new offsets that
 * paintEvent scales by one minus the animation value. Dynamic properties count drag steps and
 * mirror the insertion index.
 */
#include "app/window/tag_order_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/window/naming_widgets.h"
#include "platform/desktop_settings.h"

namespace tovask::materials {

namespace {

// The hit zone at the chip's right end; the "×" drawn 6 px in from the right edge in a 16 px box
// lies inside it.
constexpr int kRemoveZoneWidth = 24;
// The dragged chip stays in its row at this opacity while its floating copy follows the cursor.
constexpr double kSourceOpacity = 0.3;

// What a chip shows, read from the tag stored in the item's user role. An item
// that holds no readable tag shows its display text without a kind.
struct ChipTexts {
    QString label;
    QString kind;
};

// The user role holds the tag as JSON text; `at("field")` throws when the member is missing, so a
// tag without a field also takes the display-text fallback, as does any std::exception from the
// helpers.
ChipTexts chipTexts(const QModelIndex& index) {
    const QByteArray text = index.data(Qt::UserRole).toString().toUtf8();
    try {
        const nlohmann::json tag = nlohmann::json::parse(text.constData(), text.constData() + text.size());
        const QString field = jsonToQString(tag.at("field"));
        return {namingTagChipLabel(tag), namingTagKind(field)};
    } catch (const std::exception&) {
        return {index.data(Qt::DisplayRole).toString(), QString()};
    }
}

// Both paint and sizeHint take the kind's width from this 12 px font, so the measured width
// matches the drawn one.
QFont kindFont(const QFont& viewFont) {
    QFont font = viewFont;
    font.setPixelSize(12);
    return font;
}

// inRemoveZone uses the same inset, so the clickable "×" zone lines up with the painted chip.
QRect chipRect(const QRect& itemRect) {
    return itemRect.adjusted(1, 2, -1, -2);
}

class TagDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~TagDelegate() override = default;

    // Left to right: the label starts 10 px in, the kind text ends 28 px from the right edge, and
    // the "×" sits in the last 22 px. The label gets chip width minus 10 minus (kind width + 36),
    // never below 0, and is elided to fit; for example a 200 px chip with a 30 px kind leaves 124
    // px for the label.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ChipTexts texts = chipTexts(index);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QRect chip = chipRect(option.rect);
        const QFont kFont = kindFont(option.font);
        const int kindWidth = QFontMetrics(kFont).horizontalAdvance(texts.kind);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The half-pixel inset puts the 1 px pen on pixel centres, and a radius of half the height
        // gives round ends.
        const QRectF outline = QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = outline.height() / 2.0;
        painter->setPen(QPen(QColor(selected ? "#FF2D55" : "#42424B"), 1.0));
        painter->setBrush(QColor(selected ? "#32171F" : "#25252B"));
        painter->drawRoundedRect(outline, radius, radius);

        const int right = chip.x() + chip.width();
        painter->setFont(option.font);
        painter->setPen(QColor("#F7F7F8"));
        const QRect labelRect(chip.x() + 10, chip.y(), std::max(0, chip.width() - 10 - (kindWidth + 36)),
                              chip.height());
        painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(option.font).elidedText(texts.label, Qt::ElideRight, labelRect.width()));

        painter->setPen(QColor("#A9A9B2"));
        painter->setFont(kFont);
        painter->drawText(QRect(right - 28 - kindWidth, chip.y(), kindWidth, chip.height()), Qt::AlignCenter,
                          texts.kind);
        painter->setFont(option.font);
        painter->drawText(QRect(right - 6 - 16, chip.y(), 16, chip.height()), Qt::AlignCenter, QStringLiteral("×"));
        painter->restore();
    }

    // Width is label plus kind plus 50 px, held between 124 and 300, so a long label is later
    // elided by paint; height is at least 36 px or the font's height plus 14.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ChipTexts texts = chipTexts(index);
        const QFontMetrics metrics(option.font);
        const int width = metrics.horizontalAdvance(texts.label) +
                          QFontMetrics(kindFont(option.font)).horizontalAdvance(texts.kind) + 50;
        return {std::clamp(width, 124, 300), std::max(36, metrics.height() + 14)};
    }
};

}  // namespace

TagOrderList::TagOrderList(QWidget* parent) : QListWidget(parent) {
    // Lets button-less moves reach mouseMoveEvent, which sets the hover cursor.
    setMouseTracking(true);
    setItemDelegate(new TagDelegate(this));
    // Mirrors m_insertionIndex; -1 whenever no drag is in progress.
    setProperty("tagInsertion", -1);

    // The value runs from 0 to 1 and paintEvent shifts each chip by its offset times one minus the
    // value, so chips start at their old place and end on the layout.
    m_reorderAnimation = new QVariantAnimation(this);
    m_reorderAnimation->setObjectName(QStringLiteral("tagReorderAnimation"));
    m_reorderAnimation->setDuration(180);
    m_reorderAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_reorderAnimation->setStartValue(0.0);
    m_reorderAnimation->setEndValue(1.0);
    connect(m_reorderAnimation, &QVariantAnimation::valueChanged, this, [this] { viewport()->update(); });
    // Without clearing, later paints would keep using stale offsets once the value is no longer
    // read as running.
    connect(m_reorderAnimation, &QVariantAnimation::finished, this, [this] {
        m_offsets.clear();
        viewport()->update();
    });

    // A child of the viewport that ignores the mouse, so moves and the release keep reaching the
    // list while the chip sits under the cursor.
    m_floatingChip = new QLabel(viewport());
    m_floatingChip->setObjectName(QStringLiteral("draggedTag"));
    m_floatingChip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_floatingChip->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    m_floatingChip->hide();
}

TagOrderList::~TagOrderList() = default;

// Walks items in row order: a point above an item's top less the spacing lies on an earlier line,
// so the gap before that item is chosen; a point within the item's band and left of its centre
// also goes before it. Otherwise the walk goes on, and past every item the result is count().
int TagOrderList::insertionIndexAt(const QPoint& point) const {
    const int gap = spacing();
    for (int i = 0; i < count(); ++i) {
        const QRect rect = visualItemRect(item(i));
        if (point.y() < rect.top() - gap) return i;
        if (point.y() <= rect.bottom() + gap && point.x() < rect.center().x()) return i;
    }
    return count();
}

bool TagOrderList::inRemoveZone(int row, const QPoint& point) const {
    // Rows outside the list never count as a remove press.
    if (row < 0 || row >= count()) return false;
    const QRect chip = chipRect(visualItemRect(item(row)));
    return point.x() > chip.x() + chip.width() - kRemoveZoneWidth;
}

bool TagOrderList::motionReduced() const {
    // A set reduceMotion property overrides the platform's animation setting.
    const QVariant reduce = property("reduceMotion");
    if (reduce.isValid()) return reduce.toBool();
    return !platform::clientAreaAnimationEnabled();
}

// An unset property reads as 0, so the first bump gives 1.
void TagOrderList::bumpProperty(const char* name) {
    setProperty(name, property(name).toInt() + 1);
}

void TagOrderList::stopReorderAnimation() {
    m_reorderAnimation->stop();
    m_offsets.clear();
    viewport()->update();
}

// Ends any drag as well as the marker; mouse and key handlers use it to cancel or finish a drag.
void TagOrderList::clearInsertionMarker() {
    m_dragging = false;
    m_pressRow = -1;
    m_floatingChip->hide();
    m_sourceRow = -1;
    m_insertionIndex = -1;
    setProperty("tagInsertion", -1);
    viewport()->update();
}

// p is the animation's progress, or 1 when it is idle; a sliding chip is drawn at its layout place
// plus offset times one minus p. For an offset of -40 and p of 0.25 the captured x is 30 px left
// of the layout. Stopping afterwards means the owner's change starts from still chips.
QHash<QListWidgetItem*, QPoint> TagOrderList::capturePositions() {
    const double p = m_reorderAnimation->state() == QAbstractAnimation::Running
                         ? m_reorderAnimation->currentValue().toDouble()
                         : 1.0;
    const auto scaled = [p](int offset) {
        const double value = std::round(offset * (1.0 - p));
        return static_cast<int>(
            std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    };
    QHash<QListWidgetItem*, QPoint> positions;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* it = item(row);
        const QPoint offset = m_offsets.value(it);
        positions.insert(it, visualItemRect(it).topLeft() + QPoint(scaled(offset.x()), scaled(offset.y())));
    }
    stopReorderAnimation();
    return positions;
}

void TagOrderList::animateFromPositions(const QHash<QListWidgetItem*, QPoint>& oldPositions) {
    // Lays items out first so visualItemRect gives the new places; an item with no old position
    // gets no offset and appears in place.
    doItemsLayout();
    m_offsets.clear();
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* it = item(row);
        const auto found = oldPositions.constFind(it);
        if (found != oldPositions.constEnd()) m_offsets.insert(it, *found - visualItemRect(it).topLeft());
    }
    // Restarts from 0 even when an animation was running; with motion reduced or nothing to slide,
    // chips jump straight to the layout.
    if (!motionReduced() && !m_offsets.isEmpty()) {
        m_reorderAnimation->stop();
        m_reorderAnimation->start();
    } else {
        m_reorderAnimation->stop();
        m_offsets.clear();
    }
    viewport()->update();
}

void TagOrderList::fitHeightToContents() {
    // setFixedHeight causes a resizeEvent, which calls back here; the flag stops that recursion.
    if (m_fitting) return;
    m_fitting = true;
    doItemsLayout();
    int height = 48;
    // Height is the last chip's bottom plus spacing plus 5, held between 48 and 240; an empty list
    // gets 48.
    if (count() > 0) height = visualItemRect(item(count() - 1)).bottom() + spacing() + 5;
    setFixedHeight(std::clamp(height, 48, 240));
    m_fitting = false;
}

void TagOrderList::mousePressEvent(QMouseEvent* event) {
    // A new press ends any slide and any earlier drag state before the press row is recorded.
    stopReorderAnimation();
    clearInsertionMarker();
    m_pressPosition = event->position().toPoint();
    const QModelIndex pressed = indexAt(m_pressPosition);
    m_pressRow = pressed.isValid() ? pressed.row() : -1;
    // A left press in the "×" zone is not passed to the base class, so the selection does not
    // change; clearing m_pressRow first keeps a following move from starting a drag.
    if (event->button() == Qt::LeftButton && m_pressRow >= 0 && inRemoveZone(m_pressRow, m_pressPosition) &&
        removeRequested) {
        const int row = m_pressRow;
        m_pressRow = -1;
        removeRequested(row);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void TagOrderList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->buttons().testFlag(Qt::LeftButton)) {
        if (!m_dragging && m_pressRow >= 0 && m_pressRow < count()) {
            const QPoint delta = point - m_pressPosition;
            // A drag starts once the Manhattan distance from the press reaches the platform's drag
            // distance; the grab offset keeps the floating chip under the cursor at the point that
            // was pressed.
            if (std::abs(delta.x()) + std::abs(delta.y()) >= QApplication::startDragDistance()) {
                const QRect rect = visualItemRect(item(m_pressRow));
                m_floatingChip->setPixmap(viewport()->grab(rect));
                m_floatingChip->resize(rect.size());
                m_grabOffset = m_pressPosition - rect.topLeft();
                m_dragging = true;
                m_floatingChip->show();
                m_floatingChip->raise();
                bumpProperty("dragStarted");
            }
        }
        if (m_dragging) {
            // If the pressed row no longer exists the drag is cancelled.
            if (m_pressRow < 0 || m_pressRow >= count()) {
                clearInsertionMarker();
            } else {
                m_sourceRow = m_pressRow;
                m_insertionIndex = insertionIndexAt(point);
                setProperty("tagInsertion", m_insertionIndex);
                viewport()->update();
            }
            m_floatingChip->move(point - m_grabOffset);
            viewport()->setCursor(Qt::ClosedHandCursor);
            bumpProperty("dragMoved");
        }
        // Left-button moves never reach the base class, so it does no selection or drag of its
        // own.
        event->accept();
        return;
    }
    const QModelIndex hovered = indexAt(point);
    if (!hovered.isValid())
        viewport()->setCursor(Qt::ArrowCursor);
    else if (inRemoveZone(hovered.row(), point))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->setCursor(Qt::OpenHandCursor);
    QListWidget::mouseMoveEvent(event);
}

void TagOrderList::mouseReleaseEvent(QMouseEvent* event) {
    // Releases that end no drag go to the base class unchanged.
    if (event->button() != Qt::LeftButton || !m_dragging) {
        m_pressRow = -1;
        QListWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const bool inside = viewport()->rect().contains(point);
    const int from = m_pressRow;
    const int to = insertionIndexAt(point);
    clearInsertionMarker();
    m_pressRow = -1;
    // A drop outside the viewport, or with an out-of-range row, counts as ignored.
    const bool counts = inside && from >= 0 && from < count() && to >= 0 && to <= count() && moveRequested;
    // `to` is an insertion gap; dragging forward removes the chip from before the gap, so the row
    // after the move is one less, as in from 1 to gap 4 giving moveRequested(1, 3). Gaps from and
    // from+1 leave the chip where it is, so no request is made, yet dragResult still reports a
    // move.
    if (counts && to != from && to != from + 1) moveRequested(from, to > from ? to - 1 : to);
    setProperty("dragResult", counts ? int(Qt::MoveAction) : int(Qt::IgnoreAction));
    if (counts) bumpProperty("dragDropped");
    viewport()->setCursor(Qt::OpenHandCursor);
    event->accept();
}

void TagOrderList::keyPressEvent(QKeyEvent* event) {
    // During a drag every key is swallowed; Escape cancels the drag while the button is still
    // held.
    if (m_dragging) {
        if (event->key() == Qt::Key_Escape) clearInsertionMarker();
        event->accept();
        return;
    }
    const int row = currentRow();
    if (event->key() == Qt::Key_Delete && row >= 0 && removeRequested) {
        removeRequested(row);
        event->accept();
        return;
    }
    // The keypad flag is masked so arrow keys on the keypad also move chips; the event is accepted
    // even at either end, so the base class does not move the current row.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && modifiers == Qt::ControlModifier &&
        moveRequested) {
        const int target = row + (event->key() == Qt::Key_Left ? -1 : 1);
        if (row >= 0 && target >= 0 && target < count()) moveRequested(row, target);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// Replaces the base painting entirely: each chip is painted through the delegate with a fresh
// option whose selected state comes from the item alone.
void TagOrderList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const double p = m_reorderAnimation->state() == QAbstractAnimation::Running
                         ? m_reorderAnimation->currentValue().toDouble()
                         : 1.0;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* it = item(row);
        QStyleOptionViewItem option;
        option.initFrom(this);
        option.font = font();
        option.fontMetrics = fontMetrics();
        QRect rect = visualItemRect(it);
        const auto offset = m_offsets.constFind(it);
        if (offset != m_offsets.constEnd())
            rect.translate(int(std::lround(offset->x() * (1.0 - p))), int(std::lround(offset->y() * (1.0 - p))));
        option.rect = rect;
        option.state.setFlag(QStyle::State_Selected, it->isSelected());
        painter.setOpacity(row == m_sourceRow ? kSourceOpacity : 1.0);
        itemDelegate()->paint(&painter, option, indexFromItem(it));
    }
    painter.setOpacity(1.0);
    // The line stands 3 px left of the chip at the insertion index, or 3 px right of the last chip
    // for the end, and is held inside the viewport.
    if (m_insertionIndex >= 0 && count() > 0) {
        const bool atEnd = m_insertionIndex >= count();
        const QRect reference = visualItemRect(item(atEnd ? count() - 1 : m_insertionIndex));
        int x = atEnd ? reference.right() + 3 : reference.left() - 3;
        x = std::clamp(x, 2, std::max(2, viewport()->width() - 3));
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(QColor("#FF2D55"), 3.0);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPoint(x, reference.top() + 2), QPoint(x, reference.bottom() - 2));
    }
}

void TagOrderList::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    // Refitting on each resize keeps the height following the wrapped rows; the m_fitting guard
    // absorbs the resize that setFixedHeight itself causes.
    fitHeightToContents();
}

}  // namespace tovask::materials
