#pragma once

// The keyer display setup window "micro KEYER II Setup": what each of the keyer's two LCD
// lines shows, the line of the UTC clock, contrast and brightness, the welcome texts, and
// the two EEPROM buttons. Every change goes to the keyer at once through uH::setSettings,
// which reads the window through the KeyerDisplaySettings interface it registers as.
// The window has no floating twin; it keeps nothing in the preferences.

#include "keyer/KeyerDisplaySettings.h"
#include "window_base/SecondaryWindow.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

class MK2DisplaySetup final : public window_base::SecondaryWindow,
                              public uH::KeyerDisplaySettings,
                              public window_base::OneWindow<MK2DisplaySetup> {
    Q_OBJECT
    friend class window_base::OneWindow<MK2DisplaySetup>;

public:
    // Rows of the "Display Lines" group, one per LcdLineFunction, and their labels.
    static constexpr int lineFunctions = 15;

    ~MK2DisplaySetup() override;

    // Handlers.
    void Event_Open();
    void BevelButton8_Action();
    void Line1Button_Action(int index);
    void Line2Button_Action(int index);
    void UTCclockLine_Action(int index);
    void microKeyer2Contrast_ValueChanged();
    void microKeyer2Brightness_ValueChanged();
    void WelcomeMessage_LostFocus(int index);
    void BevelButton1_Action();
    void BevelButton2_Action();

    // uH::KeyerDisplaySettings
    int contrast() const override;
    int brightness() const override;
    int lineFunction(int line) const override;
    int clockLine() const override;
    void selectWelcomeMessageRows() override;

    // ---- controls (design names; StaticText[n - 1] is StaticTextn, RadioButton[k - 1]
    // is RadioButtonk) ----
    QPushButton* BevelButton8 = nullptr;
    // Covered by the line selectors; nothing reads or changes them.
    std::array<QRadioButton*, 27> RadioButton{};
    QWidget* Canvas1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    std::array<QLabel*, 21> StaticText{};
    QWidget* Canvas2 = nullptr;
    std::array<QRadioButton*, lineFunctions> Line1Button{};
    QWidget* Canvas3 = nullptr;
    std::array<QRadioButton*, lineFunctions> Line2Button{};
    QGroupBox* GroupBox2 = nullptr;
    std::array<QRadioButton*, 3> UTCclockLine{};
    QGroupBox* GroupBox3 = nullptr;
    QSlider* microKeyer2Contrast = nullptr;
    QSlider* microKeyer2Brightness = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    std::array<QLineEdit*, 2> WelcomeMessage{};
    QPushButton* BevelButton1 = nullptr;
    QPushButton* BevelButton2 = nullptr;

protected:
    // The close box and "Close" alike take over a welcome text still being typed.
    void windowClosing() override { commitTypedWelcomeTexts(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MK2DisplaySetup();
    // Builds the controls and runs Event_Open; the accessor calls it after construction.
    void open();
    void makeControls();
    void bindHandlers();
    // A welcome text typed but not yet taken over (its field still has the focus, and the
    // buttons take none) is taken over as its field's focus-out would.
    void commitTypedWelcomeTexts();

    std::array<bool, 2> welcomeTyped_{};
};
