#pragma once

#include "window_base/SecondaryWindow.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class MeterWindow;

// The setup window. One implementation for both styles; SetupWin (beside the document
// meter window) and SetupWinFloat (beside the floating one) only choose the style, and
// the few ways the styles differ are read from `differences()`. Controls and handlers
// carry their design names, and each control's objectName is its name. Closing the
// window destroys it; the next opening builds and fills a new one.
class SetupWindow : public window_base::SecondaryWindow {
    Q_OBJECT
public:
    using Style = window_base::Style;

    // Where the floating twin differs from the document window, besides staying on top
    // and taking the focus on a press anywhere (the window base does those).
    struct Differences {
        int staticText4Width;
        int toolTipsCheckWidth;
        // Its poll menu selects the stored row when it is made, before the window opens.
        bool pollMenuOpenSelects;
    };
    static const Differences& differences(Style style);

    ~SetupWindow() override;

    // True while the opening fills the controls: the handlers that act at once keep still.
    bool mStartup = false;

    // Window events.
    void Event_Open();
    void Event_Close();

    // Control handlers.
    void SerialPortMenu_Change();
    void SerialPortMenu_Close();
    void RefreshPortsButton_Action();
    void PortCheck_Open();
    void PortCheck_Action();
    void PortField_Open();
    void PortField_TextChange();
    void PortField_LostFocus();
    void uHsetupbutton_Action();
    void NetworkCheck_Action();
    void serverButton_Open();
    void serverButton_Action();
    void clientButton_Open();
    void clientButton_Action();
    void IPField_TextChange();
    void IPField_Open();
    void NetPortField_TextChange();
    void NetPortField_Open();
    void CloseBut_Action();
    void ApplyBut_Action();
    void PollMenu_Open();
    void ToolTipsCheck_Action();
    void HF200text_Open();
    void HF200text_TextChange();
    void HF2Ktext_Open();
    void HF2Ktext_TextChange();
    void VHF200text_Open();
    void VHF200text_TextChange();
    void PeakHoldText_Action();

    // ---- controls (design names), in creation order ----
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* SerialPortMenu = nullptr;
    QPushButton* RefreshPortsButton = nullptr;
    QCheckBox* PortCheck = nullptr;
    QLineEdit* PortField = nullptr;
    QPushButton* uHsetupbutton = nullptr;
    QCheckBox* NetworkCheck = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* serverButton = nullptr;
    QRadioButton* clientButton = nullptr;
    QLabel* IPText = nullptr;
    QLineEdit* IPField = nullptr;
    QLabel* PortText = nullptr;
    QLineEdit* NetPortField = nullptr;
    QPushButton* CloseBut = nullptr;
    QPushButton* ApplyBut = nullptr;
    QLabel* VexloStatus = nullptr;
    QGroupBox* PollGroup = nullptr;
    QComboBox* PollMenu = nullptr;
    QLabel* PollRateText = nullptr;
    QCheckBox* ToolTipsCheck = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLineEdit* HF200text = nullptr;
    QLineEdit* HF2Ktext = nullptr;
    QLineEdit* VHF200text = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* Canvas1 = nullptr;
    QLabel* Canvas2 = nullptr;
    QLabel* Canvas3 = nullptr;
    std::array<QRadioButton*, 3> BarColor{};
    QCheckBox* FloatCheck = nullptr;
    QCheckBox* PeakHoldText = nullptr;

protected:
    explicit SetupWindow(Style style);
    // Builds the window and its controls, runs the controls' Open handlers, then the
    // window's. The accessors call it right after construction.
    void open();
    void windowClosing() override;

private:
    void CreateControls();
    void makeControls();
    void hookEvents();

    // Apply's parts.
    bool applyRefused();
    void applyLinkSettings(MeterWindow* meter);
    void applyPollRate(MeterWindow* meter);
    void applySensorDescriptions(MeterWindow* meter);
    // Attaches and opens `name`, the user's choice of port; one that does not open is
    // reported by name.
    void openSerialLinkOrReport(MeterWindow* meter, const QString& name);
};

class SetupWin final : public window_base::OneOfStyle<SetupWin, SetupWindow, window_base::Style::Document> {
    Q_OBJECT
};

class SetupWinFloat final : public window_base::OneOfStyle<SetupWinFloat, SetupWindow, window_base::Style::Floating> {
    Q_OBJECT
};
