// Resource ids shared by PLX.rc and the Win32 files.
#pragma once

// The program's icon (rings on blue): Explorer, Screen Saver Settings and both windows use it.
#define IDI_PLX 100
