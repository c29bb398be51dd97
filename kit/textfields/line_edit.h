/*
 * Declares the kit's single-line field: each look setting is a property with a change signal, and
 * the protected event hooks keep the hover and focus flags that drive painting and the clear
 * button. The protected refresh helpers are the steps a subclass can call to rebuild the style
 * sheet, palette, button geometry and frame. compositeOver, declared at the end, gives the opaque
 * text colours used in the palette.
 */
#pragma once

// The kit's single-line text field: a QLineEdit without its own frame, drawn
// on a rounded kit field with a bottom accent line, with token-driven colours
// and font, a kit clear button and the kit's text-editing context menu.

#include <QLineEdit>
#include <QMargins>
#include <QPoint>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

class QPainter;

namespace fluent::basicinput {
class Button;
}

namespace fluent::textfields {

class LineEdit : public QLineEdit, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QMargins contentMargins READ contentMargins WRITE setContentMargins NOTIFY contentMarginsChanged)
    Q_PROPERTY(Typography::FontRole fontRole READ fontRole WRITE setFontRole NOTIFY fontRoleChanged)
    Q_PROPERTY(
        bool clearButtonEnabled READ clearButtonEnabled WRITE setClearButtonEnabled NOTIFY clearButtonEnabledChanged)
    Q_PROPERTY(int clearButtonSize READ clearButtonSize WRITE setClearButtonSize NOTIFY clearButtonSizeChanged)
    Q_PROPERTY(
        QPoint clearButtonOffset READ clearButtonOffset WRITE setClearButtonOffset NOTIFY clearButtonOffsetChanged)
    Q_PROPERTY(
        int focusedBorderWidth READ focusedBorderWidth WRITE setFocusedBorderWidth NOTIFY focusedBorderWidthChanged)
    Q_PROPERTY(int unfocusedBorderWidth READ unfocusedBorderWidth WRITE setUnfocusedBorderWidth NOTIFY
                   unfocusedBorderWidthChanged)
    Q_PROPERTY(bool frameVisible READ frameVisible WRITE setFrameVisible NOTIFY frameVisibleChanged)
public:
    explicit LineEdit(QWidget* parent = nullptr);
    ~LineEdit() override;

    QMargins contentMargins() const { return m_contentMargins; }
    Typography::FontRole fontRole() const { return m_fontRole; }
    bool clearButtonEnabled() const { return m_clearButtonEnabled; }
    int clearButtonSize() const { return m_clearButtonSize; }
    QPoint clearButtonOffset() const { return m_clearButtonOffset; }
    int focusedBorderWidth() const { return m_focusedBorderWidth; }
    int unfocusedBorderWidth() const { return m_unfocusedBorderWidth; }
    bool frameVisible() const { return m_frameVisible; }
    // These report the flags kept by the enter, leave and focus events, not QWidget::hasFocus.
    bool isHovered() const { return m_hovered; }
    bool isFocused() const { return m_focused; }
    // The button is a child of the field, created in the constructor, and exists for the whole
    // life of the field.
    basicinput::Button* clearButton() const { return m_clearButton; }

    // Sizes, widths and margins below zero are taken as zero.
    void setContentMargins(const QMargins& margins);
    void setFontRole(Typography::FontRole role);
    void setClearButtonEnabled(bool enabled);
    // The size sets the button's fixed square size and adds to the field's right text padding.
    void setClearButtonSize(int size);
    // x is the gap from the right edge and also adds to the right padding; y shifts the button
    // from the vertical centre.
    void setClearButtonOffset(const QPoint& offset);
    // Width of the bottom line while focused; 0 means no line, since painting stops at a width of
    // 0.
    void setFocusedBorderWidth(int width);
    void setUnfocusedBorderWidth(int width);
    // When false, paintEvent skips the kit frame and only QLineEdit's text is drawn.
    void setFrameVisible(bool visible);

    void onThemeChanged() override;

signals:
    void contentMarginsChanged();
    void fontRoleChanged();
    void clearButtonEnabledChanged();
    void clearButtonSizeChanged();
    void clearButtonOffsetChanged();
    void focusedBorderWidthChanged();
    void unfocusedBorderWidthChanged();
    void frameVisibleChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

    void refreshStyle();
    void refreshPalette();
    void layoutClearButton();
    void updateClearButtonVisibility();
    void paintFrame(QPainter* painter);

private:
    // Left, top, right and bottom padding for the text, before the clear button's share is added
    // on the right.
    QMargins m_contentMargins{8, 4, 8, 4};
    Typography::FontRole m_fontRole = Typography::FontRole::Body;
    basicinput::Button* m_clearButton = nullptr;
    // Enabled by default, yet the button is shown only under the conditions in
    // updateClearButtonVisibility.
    bool m_clearButtonEnabled = true;
    int m_clearButtonSize = 24;
    QPoint m_clearButtonOffset{4, 0};
    int m_focusedBorderWidth = 2;
    int m_unfocusedBorderWidth = 1;
    bool m_frameVisible = true;
    // Set only in enterEvent and leaveEvent, as m_focused is set only in the focus events.
    bool m_hovered = false;
    bool m_focused = false;
};

namespace detail {
// `top` over `bottom` by the top colour's alpha; the result is opaque.
QColor compositeOver(const QColor& top, const QColor& bottom);
}  // namespace detail

}  // namespace fluent::textfields
