/*
 * Declares the multi-line field and the editor inside it. TextEdit creates the InnerTextEdit as a
 * child and focus proxy, exposes its settings as Qt properties, and passes the editor's text,
 * cursor and selection signals on as its own. InnerTextEdit calls back into its owner for the
 * placeholder, the scroll-chaining flag and the first-line height.
 */
#pragma once

// The kit's multi-line plain-text field: a rounded kit frame around a
// frameless QTextEdit. The field is as tall as its lines, from
// minVisibleLines to maxVisibleLines lines lineHeight apart, grows and shrinks
// with an animation while the user types, and shows a kit overlay scroll bar
// once the text has more lines than fit.

#include <QMargins>
#include <QString>
#include <QTextEdit>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

namespace fluent::scrolling {
class ScrollBar;
}

namespace fluent::textfields {

class TextEdit;
class TextEditHeightAnimation;

// The editor inside a TextEdit; hides the placeholder while an input method composes.
class InnerTextEdit : public QTextEdit {
    Q_OBJECT
public:
    // The owner becomes the editor's Qt parent and is read during paint and wheel handling.
    explicit InnerTextEdit(TextEdit* owner);
    // True while an input method holds preedit text; TextEdit puts off height updates during that
    // time.
    bool isComposing() const { return m_composing; }
    // Public wrapper because setViewportMargins is protected in QAbstractScrollArea;
    // applyLayoutMetrics uses it for line padding.
    void applyViewportMargins(const QMargins& margins) { setViewportMargins(margins); }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Points to the parent widget, which outlives this child.
    TextEdit* m_owner;
    bool m_composing = false;
};

// lineHeight, minVisibleLines and maxVisibleLines share the single layoutMetricsChanged signal.
// placeholderText has no notify signal.
class TextEdit : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QMargins contentMargins READ contentMargins WRITE setContentMargins NOTIFY contentMarginsChanged)
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(
        int focusedBorderWidth READ focusedBorderWidth WRITE setFocusedBorderWidth NOTIFY focusedBorderWidthChanged)
    Q_PROPERTY(int unfocusedBorderWidth READ unfocusedBorderWidth WRITE setUnfocusedBorderWidth NOTIFY
                   unfocusedBorderWidthChanged)
    Q_PROPERTY(int lineHeight READ lineHeight WRITE setLineHeight NOTIFY layoutMetricsChanged)
    Q_PROPERTY(int minVisibleLines READ minVisibleLines WRITE setMinVisibleLines NOTIFY layoutMetricsChanged)
    Q_PROPERTY(int maxVisibleLines READ maxVisibleLines WRITE setMaxVisibleLines NOTIFY layoutMetricsChanged)
    Q_PROPERTY(bool tabChangesFocus READ tabChangesFocus WRITE setTabChangesFocus NOTIFY tabChangesFocusChanged)
    Q_PROPERTY(bool scrollChainingEnabled READ scrollChainingEnabled WRITE setScrollChainingEnabled NOTIFY
                   scrollChainingEnabledChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText)
public:
    explicit TextEdit(QWidget* parent = nullptr);
    ~TextEdit() override;

    QMargins contentMargins() const { return m_contentMargins; }
    Typography::FontRole fontRole() const { return m_fontRole; }
    int focusedBorderWidth() const { return m_focusedBorderWidth; }
    int unfocusedBorderWidth() const { return m_unfocusedBorderWidth; }
    int lineHeight() const { return m_lineHeight; }
    int minVisibleLines() const { return m_minVisibleLines; }
    int maxVisibleLines() const { return m_maxVisibleLines; }
    bool tabChangesFocus() const { return m_tabChangesFocus; }
    bool scrollChainingEnabled() const { return m_scrollChainingEnabled; }
    QString placeholderText() const { return m_placeholderText; }
    // Whether the text had more lines than maxVisibleLines at the last height update.
    bool isScrollBarNeeded() const { return m_scrollBarNeeded; }

    // The editor holding the document (text, cursor, undo).
    InnerTextEdit* innerEdit() const { return m_innerEdit; }
    scrolling::ScrollBar* scrollBar() const { return m_scrollBar; }
    QString toPlainText() const;
    void setPlainText(const QString& text);

    void setContentMargins(const QMargins& margins);
    void setFontRole(Typography::FontRole role);
    void setFocusedBorderWidth(int width);
    void setUnfocusedBorderWidth(int width);
    // Values below 1 are ignored.
    void setLineHeight(int height);
    // Values below 1 are ignored here too. Each setter moves the other limit when needed so the
    // minimum never exceeds the maximum.
    void setMinVisibleLines(int lines);
    void setMaxVisibleLines(int lines);
    void setTabChangesFocus(bool on);
    void setScrollChainingEnabled(bool on);
    // Changing it only repaints the viewport.
    void setPlaceholderText(const QString& text);

    // Height of the first line as laid out (at least the rounded line spacing).
    int firstLineHeight() const;
    // Installed on the inner editor in the constructor to follow its focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onThemeChanged() override;

signals:
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void contentMarginsChanged();
    void fontRoleChanged();
    void focusedBorderWidthChanged();
    void unfocusedBorderWidthChanged();
    void layoutMetricsChanged();
    void tabChangesFocusChanged();
    void scrollChainingEnabledChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class InnerTextEdit;
    void applyPalette();
    void applyStyle();
    void applyLayoutMetrics();
    void updateHeight();
    void scheduleHeightUpdate();
    void restoreScrollPosition(int value, bool atTop, bool atBottom);
    void setHeightNow(int height);
    void skipNextAnimation();
    void onInnerTextChanged();
    TextEditHeightAnimation* heightAnimation() const;

    InnerTextEdit* m_innerEdit = nullptr;
    scrolling::ScrollBar* m_scrollBar = nullptr;
    // Set while applyLayoutMetrics edits formats, so onInnerTextChanged skips the resulting change
    // notifications.
    bool m_applyingLayoutMetrics = false;
    // Guards updateHeight against re-entry while it sets the height.
    bool m_updatingHeight = false;
    // True while a zero-delay height update is pending.
    bool m_heightUpdateScheduled = false;
    bool m_scrollBarNeeded = false;
    // Left, top, right and bottom padding around the text. The vertical margins are enlarged when
    // the line spacing needs more room.
    QMargins m_contentMargins{8, 4, 8, 4};
    Typography::FontRole m_fontRole = Typography::FontRole::Body;
    bool m_hovered = false;
    bool m_focused = false;
    int m_focusedBorderWidth = 2;
    int m_unfocusedBorderWidth = 1;
    int m_lineHeight = 32;
    int m_minVisibleLines = 1;
    int m_maxVisibleLines = 4;
    bool m_tabChangesFocus = false;
    // Off by default: a wheel turn that pushes past either end is swallowed instead of scrolling
    // the parent.
    bool m_scrollChainingEnabled = false;
    QString m_placeholderText;
};

namespace detail {
// Space added below each line so that lines sit `lineHeight` apart (never negative).
int extraLineSpacing(const QFont& font, int lineHeight);
}  // namespace detail

}  // namespace fluent::textfields
