#pragma once

// The preferences store: named text values kept in memory for the whole run, loaded
// from one file at start and written back when the meter window closes.
//
// File format: text lines, two per entry (name, then value), in the store's order. Lines
// end in LF when written; LF, CR LF and a lone CR are all read as line ends. Names and
// values are kept as the file's bytes (an entry no code sets is written back unchanged,
// even where it is no UTF-8); the getters read them as UTF-8 and the setters write UTF-8.
// Names may repeat; lookups and replacements act on the first of them.

#include <QString>
#include <cstdint>

namespace EasyPrefs {

// Opens the store on the file `name` in the user's preferences folder and loads it;
// a missing file (and folder) is created empty.
void InitPrefFile(const QString& name);

// Whether the store holds an entry of that name.
bool HasPref(const QString& name);

QString GetPrefString(const QString& name, const QString& defaultValue);
std::int64_t GetPrefNumber(const QString& name, std::int64_t defaultValue);
bool GetPrefBoolean(const QString& name, bool defaultValue);

void SetPrefString(const QString& name, const QString& value);
void SetPrefNumber(const QString& name, std::int64_t value);
void SetPrefBoolean(const QString& name, bool value);

// Replaces the file's contents with every entry of the store. The write is atomic: when
// it cannot complete, the previous file stays whole. In a folder where no temporary can be
// made (the user may not write in it) but the file itself is writable, the file is written
// in place: the room for the new contents is had first, and without it (a full disk) the
// previous file stays whole; a failure once the writing has begun (an I/O error) can leave
// it part written. Returns whether it was written; a failure is also said on standard
// error. A file that existed but could not be read at start is never replaced, since the
// store does not hold what it says.
bool WritePrefsFile();

// The user's preferences folder ($XDG_CONFIG_HOME, else ~/.config).
QString preferencesFolder();
// The full path of the file the store is bound to; empty before InitPrefFile.
QString prefFilePath();
// Empties the store and unbinds the file (tests start each case from here).
void reset();

} // namespace EasyPrefs
