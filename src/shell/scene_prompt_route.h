#pragma once

// The scene engine's status lines, notices and scene file questions through the installed main
// window (status bar, dialog parent) and the shell's prompts, whichever are installed when each
// comes. Installing it again is harmless.
void InstallScenePromptRoute();
