// The keyer link's variables with their start values, one a line:
// VARIABLE(type, name, start value). No include guard: uH.h and State.cpp each expand it
// (see core/Variables.h).

// Transport: router datagrams instead of frames on the keyer port.
VARIABLE(bool, useRouter, false)
VARIABLE(Integer, udpMicroKeyerport, 0)

// The frame being assembled from the keyer port, and the group position of the last one.
VARIABLE(FrameBytes, frame, FrameBytes{})
VARIABLE(Integer, byteOrderinFrame, 0)
VARIABLE(Integer, sequence, 0)

// Flags byte sent in every frame group, and bit 0x20 of the last one received.
VARIABLE(UInt8, flagByte, 0)
VARIABLE(bool, fskActive, false)

// Radio channel: meter bytes gathered into batches for the record parser.
VARIABLE(RadioDataBytes, radioDataBuffer, RadioDataBytes{})
VARIABLE(Integer, radioDataCount, 0)
VARIABLE(Integer, radioAggregateTimeout, 20)
VARIABLE(bool, radioParamsSet, false)

// FSK keying.
VARIABLE(QString, fskStream, QString())
VARIABLE(bool, figsShift, false)
VARIABLE(bool, unshiftOnSpace, false)

// Keyer LCD settings.
VARIABLE(QString, microKeyer2Default, QStringLiteral("95 00 40 00 00 20 01 60"))
VARIABLE(SettingsBytes, factory, factorySettings)
VARIABLE(QString, microKeyer2Line1Message, QString())
VARIABLE(QString, microKeyer2Line2Message, QString())
VARIABLE(Integer, utcSelection, 0)
VARIABLE(bool, M2, false)

// The LCD settings as last sent.
VARIABLE(Integer, kMicroKeyerIILCDLine1, 0)
VARIABLE(Integer, kMicroKeyerIILCDLine2, 0)
VARIABLE(Integer, kMicroKeyerIILCDClock, 0)
VARIABLE(double, kMicroKeyerIILCDContrast, 0)
VARIABLE(double, kMicroKeyerIILCDBrightness, 0)
VARIABLE(QString, kMicroKeyerIILCDMessage1, QString())
VARIABLE(QString, kMicroKeyerIILCDMessage2, QString())
VARIABLE(QString, kMicroKeyerIIString, QString())

// The keyer's identification ("micro KEYER II is running firmware v..."), from the last
// IdentificationCommand it sent; empty until then.
VARIABLE(QString, identification, QString())
