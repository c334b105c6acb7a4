#pragma once
// Told by the console control handler when the console closes, the user
// logs off or the system shuts down: nobody is left to press Enter.
namespace console {

void NoteConsoleGoing();

}  // namespace console
