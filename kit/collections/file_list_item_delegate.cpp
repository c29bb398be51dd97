/*
 * Paints and measures file list rows. Each row has a document icon, a wrapped name, a metadata or
 * status caption with a status glyph, a progress track while uploading, and optional remove and
 * retry buttons. fileListRowLayout computes the row geometry. Paint works out the height the text
 * actually needs and records it through recordRowHeight, and sizeHint returns measuredHeight for
 * the index. Hover fade, pressed button and displayed progress also come from FileListViewPrivate,
 * so the delegate holds no state beyond its guarded view pointer.
 */
#include "kit/collections/file_list_item_delegate.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "kit/collections/file_list_view_p.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"

namespace fluent::collections {

namespace detail {

// Worked example: r = (0,0,300,64) with both buttons gives top 12 and icon (12,22,20,20). Remove
// is at x 256 (32 wide) and retry at x 216. That leaves text at x 44, width 164 and height 40.
FileListRowLayout fileListRowLayout(const QRectF& r, const QModelIndex& index, Qt::LayoutDirection direction) {
    FileListRowLayout layout;
    const double top = r.top() + 12;
    layout.icon = QRectF(r.left() + 12, top + 10, 20, 20);
    // The right edge moves left by 40 for each button: 32 for the button plus an 8 gap.
    double edge = r.right() - 12;
    if (isRemovable(index)) {
        layout.remove = QRectF(edge - 32, top + 4, 32, 32);
        edge -= 40;
    }
    if (isRetryable(index)) {
        layout.retry = QRectF(edge - 32, top + 4, 32, 32);
        edge -= 40;
    }
    // Text width is clamped to at least 1 and height to at least 0, so a very narrow or short row
    // never yields a negative rect.
    layout.text = QRectF(layout.icon.right() + 12, top, std::max(edge - layout.icon.right() - 12, 1.0),
                         std::max(r.height() - 24, 0.0));
    // Mirroring uses left + right - rect.right. In the example, the icon moves to x 268 and so
    // spans 268 to 288. Button rects that stay empty are skipped.
    if (direction == Qt::RightToLeft) {
        for (QRectF* rect : {&layout.icon, &layout.text, &layout.remove, &layout.retry}) {
            if (!rect->isEmpty()) rect->moveLeft(r.left() + r.right() - rect->right());
        }
    }
    return layout;
}

}  // namespace detail

namespace {

using namespace detail;

// Lays the text out in lines of at least minLineHeight; returns the block's height.
double layoutTextLines(QTextLayout& layout, double width, double minLineHeight, Qt::LayoutDirection direction) {
    // Empty text returns height 0, which callers use to drop the gap and skip drawing.
    if (layout.text().isEmpty()) return 0.0;
    layout.setCacheEnabled(true);
    QTextOption option;
    // Breaking anywhere lets long file names without spaces still wrap inside the text width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout.setTextOption(option);
    double y = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1.0));
        // Each line takes at least minLineHeight and is centred in that box. For example, a
        // 17-high line with a 20 minimum sits 1.5 down, and y advances by 20.
        const double box = std::max(line.height(), minLineHeight);
        line.setPosition(QPointF(0, y + (box - line.height()) / 2));
        y += box;
    }
    layout.endLayout();
    return y;
}

enum class Look { Rest, PointerOver, Selected, SelectedPointerOver, Pressed, SelectedPressed };

// Pressed is shown only while the pointer is also over the row, so a press dragged off the row
// shows its resting look.
Look lookOf(QStyle::State state) {
    const bool over = state.testFlag(QStyle::State_MouseOver);
    const bool selected = state.testFlag(QStyle::State_Selected);
    if (over && state.testFlag(QStyle::State_Sunken)) return selected ? Look::SelectedPressed : Look::Pressed;
    if (over && selected) return Look::SelectedPointerOver;
    if (over) return Look::PointerOver;
    return selected ? Look::Selected : Look::Rest;
}

}  // namespace

FileListItemDelegate::FileListItemDelegate(FileListView* view) : QStyledItemDelegate(view), m_view(view) {}

// Progress is rounded to a whole percent; for example, 0.456 reads as "Uploading, 46 percent". The
// context string matches the accessibility file's, so both share translations. Ready, and any
// value not handled, fall through to "Ready".
QString FileListItemDelegate::statusText(const QModelIndex& index) {
    static const char* const kContext = "fluent::collections::FileListView";
    switch (rowStatus(index)) {
        case FileListView::Uploading: {
            const long percent = std::lround(rowProgress(index) * 100.0);
            return QCoreApplication::translate(kContext, "Uploading, %1 percent").arg(percent);
        }
        case FileListView::Rejected:
            return QCoreApplication::translate(kContext, "Rejected");
        case FileListView::Ready:
            break;
    }
    return QCoreApplication::translate(kContext, "Ready");
}

// Width follows the viewport, with a minimum of 1. Without a view, the fixed default height is
// returned.
QSize FileListItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    FileListView* view = m_view;
    if (!view) return QSize(1, FileListViewPrivate::kDefaultRowHeight);
    return QSize(std::max(view->viewport()->width(), 1), FileListViewPrivate::get(view)->measuredHeight(index));
}

void FileListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    FileListView* view = m_view;
    if (!view || !index.isValid()) return;
    FileListViewPrivate* vd = FileListViewPrivate::get(view);
    const ThemeColors& colors = view->themeColors();
    const int radius = view->radiusTokens().control;
    const Qt::LayoutDirection direction = view->layoutDirection();
    const bool rtl = direction == Qt::RightToLeft;
    const FileListRowLayout layout = fileListRowLayout(QRectF(option.rect), index, direction);

    const QString name = index.data(Qt::DisplayRole).toString();
    QString metadata = index.data(FileListView::MetadataRole).toString();
    if (metadata.isEmpty()) metadata = statusText(index);
    const FileListView::Status status = rowStatus(index);
    const bool usable = isUsableRow(view, index);

    const FontSpec bodySpec = view->typography(Typography::FontRole::Body);
    const FontSpec captionSpec = view->typography(Typography::FontRole::Caption);
    const QFont bodyFont = typographyFont(bodySpec);
    const QFont captionFont = typographyFont(captionSpec);
    QTextLayout nameLayout(name, bodyFont);
    QTextLayout metaLayout(metadata, captionFont);
    const QRectF text = layout.text;
    // The caption is laid out 16 narrower, leaving room for the 12-wide status glyph. In LTR the
    // caption is shifted right by 16; in RTL it stays at the left and is right-aligned, so it ends
    // 16 before the glyph edge.
    const double nameHeight = layoutTextLines(nameLayout, text.width(), bodySpec.lineHeight, direction);
    const double metaHeight =
        layoutTextLines(metaLayout, std::max(text.width() - 16, 1.0), captionSpec.lineHeight, direction);
    // The 2-pixel gap applies only when both the name and the caption have text.
    const double gap = nameHeight > 0 && metaHeight > 0 ? 2.0 : 0.0;
    const QPointF metaOrigin(rtl ? text.left() : text.left() + 16, text.top() + nameHeight + gap);
    const QRectF statusRect(rtl ? text.right() - 12 : text.left(),
                            text.top() + nameHeight + gap + (captionSpec.lineHeight - 12) / 2.0, 12, 12);

    // Twenty-four covers 12 of padding above and below; an uploading row adds 7 (a 4 gap and a
    // 3-high track). For example, 20 + 24 + 2 + 16 + 7 = 69 rounds up to a multiple of 4, giving
    // 72. It is never less than kDefaultRowHeight.
    const double content = nameHeight + 24 + gap + metaHeight + (status == FileListView::Uploading ? 7 : 0);
    vd->recordRowHeight(index, std::max(4 * int(std::ceil(content / 4.0)), FileListViewPrivate::kDefaultRowHeight));

    painter->save();
    // Clipping keeps text that needs more height than the current rect from spilling into
    // neighbouring rows until the recorded height is applied.
    painter->setClipRect(option.rect, Qt::ReplaceClip);
    painter->setRenderHint(QPainter::Antialiasing);

    // The background is inset 1 pixel at top and bottom, leaving a visible seam between adjacent
    // rows.
    const QRectF background = QRectF(option.rect).adjusted(0, 1, 0, -1);
    if (usable) {
        Look look = lookOf(option.state);
        double alpha = 1.0;
        // Resting and hovered rows share the hover fill, scaled by hoverProgress, so the hover
        // fades in and out. Selected looks draw at full alpha, and pressed looks switch to the
        // tertiary fill.
        if (look == Look::Rest || look == Look::PointerOver) {
            look = Look::PointerOver;
            alpha = vd->hoverProgress(index);
        }
        QColor fill =
            look == Look::Pressed || look == Look::SelectedPressed ? colors.subtleTertiary : colors.subtleSecondary;
        fill.setAlphaF(float(fill.alphaF() * alpha));
        // A fully transparent fill is skipped instead of drawn.
        if (fill.alpha() > 0) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(background, radius, radius);
        }
    }

    const QColor secondary = usable ? colors.textSecondary : colors.textDisabled;
    painter->setPen(secondary);
    drawIconGlyph(painter, layout.icon, QStringLiteral("ic_fluent_document_20_regular"), 20, Qt::AlignCenter);

    if (nameHeight > 0) {
        painter->setPen(usable ? colors.textPrimary : colors.textDisabled);
        nameLayout.draw(painter, text.topLeft());
    }
    if (metaHeight > 0) {
        QColor metaColor = colors.textDisabled;
        // Rejected rows show their caption in the critical colour, unless the row is unusable, in
        // which case everything uses the disabled colour.
        if (usable) metaColor = status == FileListView::Rejected ? colors.systemCritical : colors.textSecondary;
        painter->setPen(metaColor);
        metaLayout.draw(painter, metaOrigin);
    }

    switch (status) {
        case FileListView::Uploading: {
            // The 3-high track sits 4 below the caption and spans the full text width.
            const QRectF track(text.left(), text.top() + nameHeight + gap + metaHeight + 4, text.width(), 3);
            painter->setPen(Qt::NoPen);
            painter->setBrush(colors.controlAltSecondary);
            painter->drawRoundedRect(track, 1.5, 1.5);
            QRectF fill = track;
            // The fill width is the progress value from displayedProgress times the track width.
            // In RTL the fill is anchored to the right end of the track.
            fill.setWidth(track.width() * vd->displayedProgress(index, rowProgress(index)));
            if (rtl) fill.moveRight(track.right());
            if (fill.width() > 0) {
                painter->setBrush(usable ? colors.accentDefault : colors.accentDisabled);
                painter->drawRoundedRect(fill, 1.5, 1.5);
            }
            painter->setPen(secondary);
            drawIconGlyph(painter, statusRect, QStringLiteral("ic_fluent_arrow_upload_16_regular"), 12,
                          Qt::AlignCenter);
            break;
        }
        case FileListView::Rejected:
            painter->setPen(usable ? colors.systemCritical : colors.textDisabled);
            drawIconGlyph(painter, statusRect, QStringLiteral("ic_fluent_error_circle_12_regular"), 12,
                          Qt::AlignCenter);
            break;
        case FileListView::Ready:
            painter->setPen(usable ? colors.systemSuccess : colors.textDisabled);
            drawIconGlyph(painter, statusRect, QStringLiteral("ic_fluent_checkmark_circle_12_regular"), 12,
                          Qt::AlignCenter);
            break;
    }

    const QPersistentModelIndex key(index);
    // Empty rects mean the row has no such button. The hover background appears only on usable
    // rows, while the glyph is always drawn.
    const auto paintRowButton = [&](const QRectF& rect, int button, const char* glyph) {
        if (rect.isEmpty()) return;
        const bool hovered = vd->hoveredIndex == key && vd->hoveredButton == button;
        const bool pressed = vd->pressedIndex == key && vd->pressedButton == button;
        if (usable && hovered) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(pressed ? colors.subtleTertiary : colors.subtleSecondary);
            painter->drawRoundedRect(rect, radius, radius);
        }
        painter->setPen(secondary);
        drawIconGlyph(painter, rect, QString::fromLatin1(glyph), 16, Qt::AlignCenter);
    };
    paintRowButton(layout.remove, RemoveRowButton, "ic_fluent_dismiss_16_regular");
    paintRowButton(layout.retry, RetryRowButton, "ic_fluent_arrow_clockwise_16_regular");

    // Qt marks the window, not the view, when focus moved by keyboard.
    if (option.state.testFlag(QStyle::State_HasFocus) && view->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Square caps and bevel joins keep the 2-pixel focus ring's corners crisp.
        QPen pen(colors.strokeFocusOuter, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Insetting by 1 keeps the 2-pixel ring inside the clipped background.
        painter->drawRoundedRect(background.adjusted(1, 1, -1, -1), radius, radius);
    }
    // Restores the clip, pen, brush and hints saved at the start, so the next row starts from a
    // clean painter.
    painter->restore();
}

}  // namespace fluent::collections
