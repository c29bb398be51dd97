/*
 * Declares the drop zone's text properties, the read-only drag flag, its signals and the child
 * widgets exposed for inspection. The zone leaves file handling to the client: it emits
 * browseRequested from its button and filesDropped with the URLs of an accepted drop. Each setter
 * ignores a value equal to the current one; otherwise it refreshes the content and emits its own
 * change signal. The fields are grouped into the texts, the drag and interaction state, the child
 * widgets, and the three animated progress values, together with their interpolation start and
 * target arrays.
 */
#pragma once

// A card that takes local files (or folders) dropped on it and offers a
// "Choose files" button instead. While files are dragged over it the frame
// tints toward the accent and the title reads "Release to add %1 files"; an
// error message replaces the description. The zone opens no dialog: the
// button emits browseRequested and a drop emits filesDropped.

#include <QList>
#include <QUrl>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

class QVariantAnimation;

namespace fluent {
class FontIcon;
}

namespace fluent::textfields {
class Label;
}

namespace fluent::basicinput {

class Button;

class FileDropZone : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString hintText READ hintText WRITE setHintText NOTIFY hintTextChanged)
    Q_PROPERTY(QString browseText READ browseText WRITE setBrowseText NOTIFY browseTextChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool dragActive READ dragActive NOTIFY dragActiveChanged)
public:
    explicit FileDropZone(QWidget* parent = nullptr);
    ~FileDropZone() override;

    QString title() const { return m_title; }
    QString description() const { return m_description; }
    QString hintText() const { return m_hintText; }
    QString browseText() const { return m_browseText; }
    QString errorMessage() const { return m_errorMessage; }
    // Read-only: only the drag event handlers and resetInteraction change it.
    bool dragActive() const { return m_dragActive; }
    // The number of URLs in the drag over the zone, and 0 when there is none.
    int dragFileCount() const { return m_dragFileCount; }

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    void setHintText(const QString& text);
    void setBrowseText(const QString& text);
    void setErrorMessage(const QString& message);

    textfields::Label* titleLabel() const { return m_titleLabel; }
    textfields::Label* descriptionLabel() const { return m_descriptionLabel; }
    textfields::Label* hintLabel() const { return m_hintLabel; }
    Button* browseButton() const { return m_browseButton; }
    FontIcon* icon() const { return m_icon; }
    // Laid out by layoutContent. The icon sits 16 px inside it, and paintEvent raises both by up
    // to 3 px during a drag.
    QRect iconTileRect() const { return m_iconTileRect; }
    // Both values range from 0 to 1 and can lie in between while a transition runs.
    double dragProgress() const { return m_dragProgress; }
    double errorProgress() const { return m_errorProgress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onThemeChanged() override;

    // Inset of the content from the frame at a width.
    static int padding(int width) { return width < 400 ? 24 : 32; }
    // Every URL valid, local and with a path; one bad URL empties the list.
    static QList<QUrl> acceptedLocalUrls(const class QMimeData* mime);

signals:
    void titleChanged(const QString& title);
    void descriptionChanged(const QString& description);
    void hintTextChanged(const QString& text);
    void browseTextChanged(const QString& text);
    void errorMessageChanged(const QString& message);
    void dragActiveChanged(bool active);
    // Emitted only from a click or Enter press on the button while the zone is enabled and no drag
    // is active.
    void browseRequested();
    // Emitted only for a drop of local URLs offering copy, on a zone that is still enabled and
    // visible after its drag state clears.
    void filesDropped(const QList<QUrl>& urls);

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool highContrast() const;
    void refreshContent();
    void updateAccessibleText();
    int labelHeightForWidth(const textfields::Label* label, int width) const;
    int contentHeightForWidth(int width) const;
    void layoutContent();
    void applyDragOffset();
    void applyVisualState(bool animated);
    void setDragState(bool active, int count);
    void clearDragState();
    bool resetInteraction();
    void announce(const QString& message);

    QString m_title;
    QString m_description;
    QString m_hintText;
    QString m_browseText;
    QString m_errorMessage;
    bool m_dragActive = false;
    // The accessible name and description this zone last set. A current value that differs from
    // them was set elsewhere and is left alone.
    QString m_appliedAccessibleName;
    QString m_appliedAccessibleDescription;
    bool m_hovered = false;
    // True only while the button holds focus gained by tab, backtab or shortcut.
    bool m_keyboardFocus = false;
    int m_dragFileCount = 0;
    FontIcon* m_icon = nullptr;
    textfields::Label* m_titleLabel = nullptr;
    textfields::Label* m_descriptionLabel = nullptr;
    textfields::Label* m_hintLabel = nullptr;
    Button* m_browseButton = nullptr;
    QRect m_iconTileRect;
    QVariantAnimation* m_stateAnimation = nullptr;
    // Each progress value runs from 0 to 1.
    double m_hoverProgress = 0.0;
    double m_dragProgress = 0.0;
    double m_errorProgress = 0.0;
    // Ordered hover, drag, error. m_start holds the values when the animation began and m_target
    // the values it moves toward.
    double m_start[3] = {0, 0, 0};
    double m_target[3] = {0, 0, 0};
};

}  // namespace fluent::basicinput
