#pragma once
// Shared set-up of the network tests: a loaded socket table, recorded
// message boxes, and a client that records its events.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Client.h"
#include "net/NetApi.h"
#include "net/NetHooks.h"
#include "platform/ui/MessageBoxScript.h"
#include "platform/net/WinsockTest.h"

namespace nettest {

struct Event {
  int event;
  LPARAM lParam;
};

std::string EventName(int nEvent);

// A protocol client that records every event and may act on it.
class RecordingClient : public CClient {
 public:
  LRESULT OnClientEvent(int nEvent, LPARAM lParam) override;
  int Count(int nEvent) const;
  // The events by name, chunks with their length: "CONNECTED CHUNK(2048) ...".
  std::string Events() const;
  std::string Received() const {
    return std::string(const_cast<CMemStream&>(m_recvStream).GetBuffer(), static_cast<size_t>(m_recvStream.GetPosition()));
  }
  void Write(const std::string& bytes) {
    m_sendStream.Write(bytes.data(), static_cast<int>(bytes.size()));
  }

  std::vector<Event> events;
  std::function<void(RecordingClient&, int)> onEvent;
};

class NetTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The texts of the message boxes shown since the test began.
  std::vector<std::string> Messages() const;

  std::unique_ptr<CMessageBoxScript> script;
};

}  // namespace nettest
