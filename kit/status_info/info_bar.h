/*
 * Declares the notification strip's public interface: each configurable value is a Q_PROPERTY with
 * a getter, a setter that ignores unchanged values, and a NOTIFY signal carrying the value that
 * was stored. The private section holds the property defaults, the cached theme colours and the
 * child pointers that the layout and painting code read. The ForTesting accessors expose the
 * children and the computed paint values, so tests can check layout and colours without rendering
 * the widget.
 */
#pragma once

// Inline notification strip: a tinted rounded rectangle with a severity badge,
// a bold title, a message, an optional action widget of the application's and
// a close button. Single-line (fixed height, message elided) or multi-line
// (message wrapped under the title, the action widget under the message).
// The bar lays out its children itself; closing only hides it.

#include <QColor>
#include <QMargins>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

namespace fluent::basicinput {
// Forward declarations are enough here because the class only stores pointers to these types.
class Button;
}
namespace fluent::textfields {
class Label;
}

namespace fluent::status_info {

// FluentElement supplies typography(), which the implementation uses for label fonts and text
// measurement; onThemeChanged overrides a virtual from one of the bases.
class InfoBar : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
public:
    // Values outside these four fall to the default branches in the implementation and are drawn
    // like Informational, with an accent-coloured badge.
    enum class InfoBarSeverity { Informational = 0, Success = 1, Warning = 2, Error = 3 };
    Q_ENUM(InfoBarSeverity)

private:
    // moc reads Q_PROPERTY declarations whatever access section they sit in, so these properties
    // are public to the meta-object system.
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(InfoBarSeverity severity READ severity WRITE setSeverity NOTIFY severityChanged)
    Q_PROPERTY(bool isClosable READ isClosable WRITE setIsClosable NOTIFY isClosableChanged)
    Q_PROPERTY(bool isIconVisible READ isIconVisible WRITE setIsIconVisible NOTIFY isIconVisibleChanged)
    Q_PROPERTY(bool singleLine READ singleLine WRITE setSingleLine NOTIFY singleLineChanged)
    Q_PROPERTY(int preferredWidth READ preferredWidth WRITE setPreferredWidth NOTIFY preferredWidthChanged)
    Q_PROPERTY(int singleLineHeight READ singleLineHeight WRITE setSingleLineHeight NOTIFY singleLineHeightChanged)
    Q_PROPERTY(
        int multiLineMinHeight READ multiLineMinHeight WRITE setMultiLineMinHeight NOTIFY multiLineMinHeightChanged)
    Q_PROPERTY(int multiLineActionMinHeight READ multiLineActionMinHeight WRITE setMultiLineActionMinHeight NOTIFY
                   multiLineActionMinHeightChanged)
    Q_PROPERTY(QWidget* actionWidget READ actionWidget WRITE setActionWidget NOTIFY actionWidgetChanged)
    Q_PROPERTY(QMargins contentMargins READ contentMargins WRITE setContentMargins NOTIFY contentMarginsChanged)
    Q_PROPERTY(int closeButtonSize READ closeButtonSize WRITE setCloseButtonSize NOTIFY closeButtonSizeChanged)
    Q_PROPERTY(QString closeButtonAccessibleName READ closeButtonAccessibleName WRITE setCloseButtonAccessibleName
                   NOTIFY closeButtonAccessibleNameChanged)
    Q_PROPERTY(int iconTextSpacing READ iconTextSpacing WRITE setIconTextSpacing NOTIFY iconTextSpacingChanged)
    Q_PROPERTY(
        int titleMessageSpacing READ titleMessageSpacing WRITE setTitleMessageSpacing NOTIFY titleMessageSpacingChanged)
    Q_PROPERTY(int cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(int severityIconSize READ severityIconSize WRITE setSeverityIconSize NOTIFY severityIconSizeChanged)
    Q_PROPERTY(int severityIconGlyphSize READ severityIconGlyphSize WRITE setSeverityIconGlyphSize NOTIFY
                   severityIconGlyphSizeChanged)
    Q_PROPERTY(int severityIconBackgroundInset READ severityIconBackgroundInset WRITE setSeverityIconBackgroundInset
                   NOTIFY severityIconBackgroundInsetChanged)
    Q_PROPERTY(Typography::FontRole titleFontRole READ titleFontRole WRITE setTitleFontRole NOTIFY titleFontRoleChanged)
    Q_PROPERTY(Typography::FontRole messageFontRole READ messageFontRole WRITE setMessageFontRole NOTIFY
                   messageFontRoleChanged)
    Q_PROPERTY(QString informationalIconGlyph READ informationalIconGlyph WRITE setInformationalIconGlyph NOTIFY
                   informationalIconGlyphChanged)
    Q_PROPERTY(QString successIconGlyph READ successIconGlyph WRITE setSuccessIconGlyph NOTIFY successIconGlyphChanged)
    Q_PROPERTY(QString warningIconGlyph READ warningIconGlyph WRITE setWarningIconGlyph NOTIFY warningIconGlyphChanged)
    Q_PROPERTY(QString errorIconGlyph READ errorIconGlyph WRITE setErrorIconGlyph NOTIFY errorIconGlyphChanged)

public:
    // The constructor builds the children and applies the theme at once; the bar starts open,
    // closable and single-line.
    explicit InfoBar(QWidget* parent = nullptr);
    ~InfoBar() override;

    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool open);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString message() const { return m_message; }
    void setMessage(const QString& message);
    InfoBarSeverity severity() const { return m_severity; }
    void setSeverity(InfoBarSeverity severity);
    bool isClosable() const { return m_isClosable; }
    void setIsClosable(bool closable);
    bool isIconVisible() const { return m_isIconVisible; }
    void setIsIconVisible(bool visible);
    bool singleLine() const { return m_singleLine; }
    void setSingleLine(bool singleLine);
    int preferredWidth() const { return m_preferredWidth; }
    // Widths and heights below 1 are ignored, not clamped.
    void setPreferredWidth(int width);
    int singleLineHeight() const { return m_singleLineHeight; }
    void setSingleLineHeight(int height);
    int multiLineMinHeight() const { return m_multiLineMinHeight; }
    void setMultiLineMinHeight(int height);
    int multiLineActionMinHeight() const { return m_multiLineActionMinHeight; }
    void setMultiLineActionMinHeight(int height);
    // This is a QPointer, so it returns null once the application deletes the widget.
    QWidget* actionWidget() const { return m_actionWidget; }
    // The bar takes the widget as its child; a replaced one is hidden and
    // released (parent null), never deleted.
    void setActionWidget(QWidget* widget);
    QMargins contentMargins() const { return m_contentMargins; }
    // Margins are not clamped, so any QMargins value is stored.
    void setContentMargins(const QMargins& margins);
    int closeButtonSize() const { return m_closeButtonSize; }
    void setCloseButtonSize(int size);
    QString closeButtonAccessibleName() const { return m_closeButtonAccessibleName; }
    // An empty name makes the button use the default dismiss text, while this getter still returns
    // the empty string.
    void setCloseButtonAccessibleName(const QString& name);
    int iconTextSpacing() const { return m_iconTextSpacing; }
    // The spacing, corner radius and inset setters clamp negative values to 0.
    void setIconTextSpacing(int spacing);
    int titleMessageSpacing() const { return m_titleMessageSpacing; }
    void setTitleMessageSpacing(int spacing);
    int cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(int radius);
    int severityIconSize() const { return m_severityIconSize; }
    void setSeverityIconSize(int size);
    int severityIconGlyphSize() const { return m_severityIconGlyphSize; }
    void setSeverityIconGlyphSize(int size);
    int severityIconBackgroundInset() const { return m_severityIconBackgroundInset; }
    void setSeverityIconBackgroundInset(int inset);
    Typography::FontRole titleFontRole() const { return m_titleFontRole; }
    void setTitleFontRole(Typography::FontRole role);
    Typography::FontRole messageFontRole() const { return m_messageFontRole; }
    void setMessageFontRole(Typography::FontRole role);
    QString informationalIconGlyph() const { return m_informationalIconGlyph; }
    // An empty glyph leaves the badge as a plain circle.
    void setInformationalIconGlyph(const QString& glyph);
    QString successIconGlyph() const { return m_successIconGlyph; }
    void setSuccessIconGlyph(const QString& glyph);
    QString warningIconGlyph() const { return m_warningIconGlyph; }
    void setWarningIconGlyph(const QString& glyph);
    QString errorIconGlyph() const { return m_errorIconGlyph; }
    void setErrorIconGlyph(const QString& glyph);

    // These accessors return children the bar owns; callers must not delete them.
    textfields::Label* titleLabelForTesting() const { return m_titleLabel; }
    textfields::Label* messageLabelForTesting() const { return m_messageLabel; }
    basicinput::Button* closeButtonForTesting() const { return m_closeButton; }
    // The badge's circle and its fill, as the next paint draws them.
    QRectF badgeCircleForTesting() const;
    QColor badgeColorForTesting() const;
    // Returns the background as of the last refreshColors(), which runs on construction, severity
    // change and theme change.
    QColor backgroundColorForTesting() const { return m_backgroundColor; }

    // sizeHint() returns 0 by 0 while closed, so layouts collapse the space a closed bar takes.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Re-reads theme colours, restyles the labels and repaints the bar and its action widget.
    void onThemeChanged() override;

signals:
    // Emitted by setIsOpen() and also by the close button, just before closed().
    void isOpenChanged(bool open);
    void titleChanged(const QString& title);
    void messageChanged(const QString& message);
    // The type is fully qualified so the signal signature moc records matches for string-based and
    // queued connections.
    void severityChanged(fluent::status_info::InfoBar::InfoBarSeverity severity);
    void isClosableChanged(bool closable);
    void isIconVisibleChanged(bool visible);
    void singleLineChanged(bool singleLine);
    void preferredWidthChanged(int width);
    void singleLineHeightChanged(int height);
    void multiLineMinHeightChanged(int height);
    void multiLineActionMinHeightChanged(int height);
    // Also emitted with nullptr when the application deletes the current action widget.
    void actionWidgetChanged(QWidget* widget);
    void contentMarginsChanged(const QMargins& margins);
    void closeButtonSizeChanged(int size);
    void closeButtonAccessibleNameChanged(const QString& name);
    void iconTextSpacingChanged(int spacing);
    void titleMessageSpacingChanged(int spacing);
    void cornerRadiusChanged(int radius);
    void severityIconSizeChanged(int size);
    void severityIconGlyphSizeChanged(int size);
    void severityIconBackgroundInsetChanged(int inset);
    void titleFontRoleChanged(Typography::FontRole role);
    void messageFontRoleChanged(Typography::FontRole role);
    void informationalIconGlyphChanged(const QString& glyph);
    void successIconGlyphChanged(const QString& glyph);
    void warningIconGlyphChanged(const QString& glyph);
    void errorIconGlyphChanged(const QString& glyph);
    // The user closed the bar through its close button.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createChildren();
    void refreshColors();
    void applyTextStyle();
    void updateChildVisibility();
    void updateCloseButtonEnabled();
    void relayout();
    void layoutContent();
    // Connected through a function pointer, so it needs no slots section.
    void onCloseClicked();
    void onActionWidgetDestroyed();
    void applyClosed();
    // These geometry helpers read width() and the margins, so their results depend on the current
    // size.
    int closeButtonX() const;
    int textRight() const;
    int textLeft() const;
    int messageHeight(int width) const;
    QString severityGlyph() const;

    // Property defaults; the single-line layout and createChildren() both assume m_singleLine
    // starts true.
    bool m_isOpen = true;
    QString m_title;
    QString m_message;
    InfoBarSeverity m_severity = InfoBarSeverity::Informational;
    bool m_isClosable = true;
    bool m_isIconVisible = true;
    bool m_singleLine = true;
    int m_preferredWidth = 600;
    int m_singleLineHeight = 50;
    int m_multiLineMinHeight = 110;
    int m_multiLineActionMinHeight = 158;
    // The order is left, top, right, bottom; the top margin also sets the multi-line title row and
    // the badge position.
    QMargins m_contentMargins{15, 13, 15, 15};
    int m_closeButtonSize = 32;
    // Empty means the button shows the default dismiss text.
    QString m_closeButtonAccessibleName;
    int m_iconTextSpacing = 13;
    int m_titleMessageSpacing = 12;
    int m_cornerRadius = 3;
    int m_severityIconSize = 16;
    int m_severityIconGlyphSize = 10;
    int m_severityIconBackgroundInset = 1;
    Typography::FontRole m_titleFontRole = Typography::FontRole::BodyStrong;
    Typography::FontRole m_messageFontRole = Typography::FontRole::Body;
    // Default code points in the icon font, drawn through drawIconGlyph.
    QString m_informationalIconGlyph = QString(QChar(0xE625));
    QString m_successIconGlyph = QString(QChar(0xE65F));
    QString m_warningIconGlyph = QString(QChar(0xEDB1));
    QString m_errorIconGlyph = QString(QChar(0xEDAE));

    // These are created by createChildren() and deleted by Qt as children; null until then.
    textfields::Label* m_titleLabel = nullptr;
    textfields::Label* m_messageLabel = nullptr;
    basicinput::Button* m_closeButton = nullptr;
    // The QPointer clears itself when the widget is destroyed, and onActionWidgetDestroyed then
    // updates the layout.
    QPointer<QWidget> m_actionWidget;
    // Kept so the connection can be cut when the widget is replaced and in the destructor.
    QMetaObject::Connection m_actionWidgetConnection;
    // Filled by refreshColors() from the theme; read by paintEvent and by the label style sheet.
    QColor m_backgroundColor;
    QColor m_borderColor;
    QColor m_textColor;
    QColor m_disabledTextColor;
    QColor m_disabledIconColor;
    QColor m_glyphColor;
};

}  // namespace fluent::status_info
