#pragma once
// The process's event-loop context. The message queue, timers and name
// lookups need one; a program without windows (a test, a command-line tool)
// creates it with AfxInitCoreApp, a windowed program gets it from CWinApp.

// Creates the context when none exists yet. argc and argv must outlive it.
void AfxInitCoreApp(int& argc, char** argv);

// TRUE when a context exists.
bool AfxHaveCoreApp();
