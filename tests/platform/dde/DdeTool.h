#pragma once
// wendaro-dde run from a test: one command to its end, or `serve` from a
// script while the test goes on. This process's loop goes on meanwhile, so
// a server in it answers the tool.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <fstream>
#include <string>

#include "tests/support/Pump.h"

namespace ddetest {

struct ToolResult {
  int code = -1;
  std::string out, err;
};

// Runs the tool to its end.
inline ToolResult RunDdeTool(const QStringList& args) {
  QProcess p;
  p.start(WENDARO_DDE_PROGRAM, args);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return p.state() == QProcess::NotRunning; }, 20000));
  return ToolResult{p.exitCode(), p.readAllStandardOutput().toStdString(),
                    p.readAllStandardError().toStdString()};
}

// The tool's `serve`, ended when it goes.
class DdeToolServer {
 public:
  ~DdeToolServer() { Stop(); }

  // Writes the script to path, starts `serve name` with it and waits until
  // it serves.
  void Start(const char* pszName, const std::string& path, const std::string& script, int nWaitMs) {
    std::ofstream(path) << script;
    m_process.start(WENDARO_DDE_PROGRAM, {"serve", pszName, QString::fromStdString(path)});
    ASSERT_EQ(NextLine(nWaitMs), std::string("ready ") + pszName);
  }
  // The next line it printed; "(nothing)" when none came in the wait.
  std::string NextLine(int nWaitMs) {
    if (!testsupport::PumpUntil([&] { return m_process.canReadLine(); }, nWaitMs)) return "(nothing)";
    return m_process.readLine().trimmed().toStdString();
  }
  void Stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(5000);
  }

 private:
  QProcess m_process;
};

}  // namespace ddetest
