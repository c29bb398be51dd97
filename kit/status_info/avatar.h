/*
 * Declares the avatar widget, its shape, size and presence enums, and the Qt properties that
 * expose them. Each setter drops unchanged values and emits its signal only on a real change. The
 * ForTesting accessors return values that painting computes.
 */
#pragma once

// A person: their picture, else their initials (or a person glyph) on a disc
// or rounded square, with an optional presence dot in the bottom-right corner.

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::status_info {

class InfoBadge;

class Avatar : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
public:
    // Square draws a rounded rectangle with the theme's control radius; Circular draws an ellipse.
    enum class AvatarShape { Circular = 0, Square = 1 };
    Q_ENUM(AvatarShape)
    enum class AvatarSize { Small = 24, Medium = 32, Large = 40, ExtraLarge = 56 };
    // The AvatarSize values above are side lengths in pixels and are used directly as the widget's
    // fixed size and size hint.
    Q_ENUM(AvatarSize)
    enum class PresenceStatus { None = 0, Available = 1, Away = 2, Busy = 3, DoNotDisturb = 4, Offline = 5 };
    // Presence maps to badge statuses: Available to Success, Away to Caution, Busy and
    // DoNotDisturb both to Critical, and Offline to Attention with the theme's disabled text
    // colour. None hides the dot.
    Q_ENUM(PresenceStatus)

private:
    // For both colour properties, an invalid colour means the automatic one.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString initials READ initials WRITE setInitials NOTIFY initialsChanged)
    Q_PROPERTY(QPixmap image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(AvatarShape shape READ shape WRITE setShape NOTIFY shapeChanged)
    Q_PROPERTY(AvatarSize avatarSize READ avatarSize WRITE setAvatarSize NOTIFY avatarSizeChanged)
    Q_PROPERTY(PresenceStatus presence READ presence WRITE setPresence NOTIFY presenceChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor NOTIFY foregroundColorChanged)

public:
    explicit Avatar(QWidget* parent = nullptr);
    ~Avatar() override;

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString initials() const { return m_initials; }
    // Trimmed and cut after the second grapheme cluster; the case is kept.
    void setInitials(const QString& initials);
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);
    AvatarShape shape() const { return m_shape; }
    void setShape(AvatarShape shape);
    AvatarSize avatarSize() const { return m_avatarSize; }
    void setAvatarSize(AvatarSize size);
    PresenceStatus presence() const { return m_presence; }
    void setPresence(PresenceStatus presence);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(const QColor& color);

    // The initials shown: the explicit ones, else derived from the name.
    QString effectiveInitials() const;

    // The badge is the avatar's Qt child and is deleted with it.
    InfoBadge* presenceBadgeForTesting() const { return m_presenceBadge; }
    QColor fillColorForTesting() const { return fillColor(); }
    // Computes the fill first, so the result follows the disabled state and the name hash just as
    // a paint would.
    QColor foregroundColorForTesting() const { return foregroundFor(fillColor()); }
    // The source rectangle (device pixels) of the picture drawn into the avatar.
    QRectF imageSourceRectForTesting() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void nameChanged(const QString& name);
    void initialsChanged(const QString& initials);
    void imageChanged(const QPixmap& image);
    void shapeChanged(fluent::status_info::Avatar::AvatarShape shape);
    void avatarSizeChanged(fluent::status_info::Avatar::AvatarSize size);
    void presenceChanged(fluent::status_info::Avatar::PresenceStatus presence);
    void backgroundColorChanged(const QColor& color);
    void foregroundColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutPresenceBadge();
    QColor fillColor() const;
    QColor foregroundFor(const QColor& fill) const;
    QColor surfaceColor() const;

    QString m_name;
    QString m_initials;
    QPixmap m_image;
    AvatarShape m_shape = AvatarShape::Circular;
    // Must match the 32x32 fixed size the constructor sets.
    AvatarSize m_avatarSize = AvatarSize::Medium;
    PresenceStatus m_presence = PresenceStatus::None;
    // Invalid unless set; fillColor then derives the colour from the name and theme.
    QColor m_backgroundColor;
    // Invalid unless set; foregroundFor then picks dark or white from the fill's luminance.
    QColor m_foregroundColor;
    InfoBadge* m_presenceBadge = nullptr;
};

namespace detail {
// The text up to the end of its `count`-th grapheme cluster.
QString leadingGraphemes(const QString& text, int count);
}  // namespace detail

}  // namespace fluent::status_info
