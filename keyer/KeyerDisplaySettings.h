#pragma once

// Where uH::setSettings takes the LCD values it sends: the keyer display setup window
// registers itself here. Without a registered window the designed values of that window
// are used (contrast 5, brightness 22, the welcome message on both lines). The welcome
// texts are not asked for: they are uH::microKeyer2Line1Message and ...Line2Message,
// which the window writes when a welcome field has changed.

namespace uH {

class KeyerDisplaySettings {
public:
    virtual ~KeyerDisplaySettings() = default;
    // Contrast slider, 1 to 12; brightness slider, 15 to 25.
    virtual int contrast() const = 0;
    virtual int brightness() const = 0;
    // LcdLineFunction of LCD line 1 or 2: the index of the first button that is on in
    // the line's column (0 to 14), 0 when none is on.
    virtual int lineFunction(int line) const = 0;
    // Index of the first UTC clock button that is on (0 none, 1 line 1, 2 line 2).
    virtual int clockLine() const = 0;
    // Turns on the "Welcome message" row of both columns (a factory reset).
    virtual void selectWelcomeMessageRows() = 0;
};

// The designed values of the keyer display setup window; the window starts from them.
inline constexpr int designedContrast = 5;
inline constexpr int designedBrightness = 22;
inline constexpr int welcomeMessageLineFunction = 1; // on both lines
inline constexpr int designedClockLine = 0;

class DesignedDisplaySettings : public KeyerDisplaySettings {
public:
    int contrast() const override { return designedContrast; }
    int brightness() const override { return designedBrightness; }
    int lineFunction(int) const override { return welcomeMessageLineFunction; }
    int clockLine() const override { return designedClockLine; }
    void selectWelcomeMessageRows() override {}
};

// The window's values, or nullptr to go back to the designed ones.
void setDisplaySettings(KeyerDisplaySettings* settings);
KeyerDisplaySettings& displaySettings();

} // namespace uH
