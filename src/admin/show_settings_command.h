// veldrano-admin show-settings FILE: shows the four connection values as
// veldrano takes them from the settings file FILE, and where each came from.
// Read-only; never connects.
//
// For each of NET8 (host), LOGIN (login), PASS (password) and DB_SYSTEM
// (dbSystem), in veldrano's lookup order, two lines:
//
//   NET8       host      'db.example.org'
//              record 1 (lines 1-2): number 1, section 'SETTINGS', key 'NET8'; found by its key
//
// The password is shown as "********", or "(empty)" when it is empty. Values
// and record fields are shown between single quotes with a backslash before
// a backslash and control bytes written as \n, \r, \t or \xHH. A record taken
// not by its key but because its section is empty or its number reads as 0
// (every lookup takes such a record) says so; a key without any record taken
// says that the value is empty. Record k is the k-th pair of lines as the
// settings reader pairs them (a line longer than its reading room counts as
// two). When LOGIN is empty, a line says that veldrano will refuse to
// connect. A last line names the statement file that veldrano would read.
//
// Exit status 0 after the report; 1, with a message on the error stream and
// nothing on the output, when FILE cannot be read (veldrano would then find
// four empty values and refuse to connect).
#ifndef VELDRANO_ADMIN_SHOW_SETTINGS_COMMAND_H_
#define VELDRANO_ADMIN_SHOW_SETTINGS_COMMAND_H_

#include "admin/admin_command.h"

namespace veldrano {

int RunShowSettingsCommand(const AdminArgs& args, const AdminStreams& streams);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_SHOW_SETTINGS_COMMAND_H_
