#pragma once

// Screen readers see a ColorPicker as a colour chooser whose value is the
// colour's hexadecimal text, its hue bar as a slider in whole degrees, its
// spectrum as a colour chooser stepping the brightness, and its preview pane
// as a graphic repeating the colour text.

class QObject;
class QWidget;

namespace fluent::basicinput::detail {

// Installs the factory once per process; every ColorPicker constructor calls it.
void installColorPickerAccessibleFactory();

// The picker's colour (and its preview pane's text) changed.
void notifyColorPickerValueChanged(QObject* picker);
// The hue moved: the value in degrees of the picker around the hue bar.
void notifyHueBarValueChanged(QWidget* hueBar);
// Saturation or brightness moved.
void notifySpectrumValueChanged(QWidget* spectrum);

}  // namespace fluent::basicinput::detail
