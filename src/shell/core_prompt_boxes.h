#pragma once

// The node operations' questions and notices as message boxes over the main window.
void InstallCorePromptBoxes();
