#pragma once

// Installs the calls of every subsystem the main window reaches through its service calls.
void InstallServices();
