// The level's files: a new level through the map settings, loading,
// saving after the level check, and the question before unsaved work is
// replaced.
#pragma once

#include <string>

// Before the level may be replaced or the program end: true to go on. A
// changed level asks; Yes saves (a cancelled or failed save answers false),
// No goes on, Cancel stays.
bool ConfirmDiscardLevel();
bool NewLevel();
// "" asks for the file.
bool LoadLevel(const std::string& path);
// "" asks for the name; the level check runs first.
bool SaveLevel(const std::string& path);
// The level as a Tiled map with its pictures beside it; asks for the file.
bool ExportTiledLevel();
// A Tiled map (TMX or JSON) as the current level, in place of the old one as
// a load does (the caller asks about unsaved changes first); it has no level
// file until saved. "" asks for the file. A map that is no level is refused
// with the reason; the level check's summary follows an import.
bool ImportTiledLevel(const std::string& path);
