#pragma once

// The kit's standard message dialog: a title, a content widget and a footer of up
// to three buttons (primary, secondary, close), smoke over the host, no dragging.
// A button press emits its signal and ends the dialog with 1, 2 or 0.

#include <QPointer>

#include "kit/dialogs_flyouts/dialog.h"

namespace fluent::basicinput {
class Button;
}
namespace fluent::textfields {
class Label;
}

namespace fluent::dialogs_flyouts {

class ContentDialog : public Dialog {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(
        QString primaryButtonText READ primaryButtonText WRITE setPrimaryButtonText NOTIFY primaryButtonTextChanged)
    Q_PROPERTY(QString secondaryButtonText READ secondaryButtonText WRITE setSecondaryButtonText NOTIFY
                   secondaryButtonTextChanged)
    Q_PROPERTY(QString closeButtonText READ closeButtonText WRITE setCloseButtonText NOTIFY closeButtonTextChanged)
    Q_PROPERTY(int defaultButton READ defaultButton WRITE setDefaultButton NOTIFY defaultButtonChanged)
public:
    enum ContentDialogButton { None = 0, Primary = 1, Secondary = 2, Close = 3 };
    Q_ENUM(ContentDialogButton)

    static constexpr int kFooterHeight = 68;

    explicit ContentDialog(QWidget* parent = nullptr);
    ~ContentDialog() override;

    QString title() const;
    QString primaryButtonText() const;
    QString secondaryButtonText() const;
    QString closeButtonText() const;
    int defaultButton() const { return m_defaultButton; }

    void setTitle(const QString& text);
    void setPrimaryButtonText(const QString& text);
    void setSecondaryButtonText(const QString& text);
    void setCloseButtonText(const QString& text);
    void setDefaultButton(int button);

    // Installs the widget between title and footer; the dialog takes it as a child.
    // An earlier content widget is deleted; null leaves the area empty.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    fluent::textfields::Label* titleLabel() const { return m_titleLabel; }
    QWidget* footer() const { return m_footer; }
    fluent::basicinput::Button* primaryButton() const { return m_primaryButton; }
    fluent::basicinput::Button* secondaryButton() const { return m_secondaryButton; }
    fluent::basicinput::Button* closeButton() const { return m_closeButton; }

    void onThemeChanged() override;

signals:
    void primaryButtonClicked();
    void secondaryButtonClicked();
    void closeButtonClicked();
    void titleChanged(const QString& text);
    void primaryButtonTextChanged(const QString& text);
    void secondaryButtonTextChanged(const QString& text);
    void closeButtonTextChanged(const QString& text);
    void defaultButtonChanged(int btn);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildContent();
    void updateButtons();
    void layoutContent();
    void fitContentHeight();
    void onButton(fluent::basicinput::Button* button);

    fluent::textfields::Label* m_titleLabel = nullptr;
    QPointer<QWidget> m_content;
    QWidget* m_footer = nullptr;
    fluent::basicinput::Button* m_primaryButton = nullptr;
    fluent::basicinput::Button* m_secondaryButton = nullptr;
    fluent::basicinput::Button* m_closeButton = nullptr;
    int m_defaultButton = None;
};

}  // namespace fluent::dialogs_flyouts
