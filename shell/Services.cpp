/*
 * Holds the process's single service table, made on first call.
 */
#include "shell/Services.h"

CShellServices& ShellServices() {
  static CShellServices services;
  return services;
}
