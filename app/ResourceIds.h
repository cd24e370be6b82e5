// Identifiers of the program's resources (app/Tuvalen.rc), shared by the
// resource script and the code that loads them.
#pragma once

// The program's icon: its first icon group, which Explorer shows for the
// file, and the icon of its windows' classes.
#define IDI_TUVALEN 1
