// SPDX-License-Identifier: Apache-2.0
//
// Calls passed on to another server, recorded, and answered again without it.
#include "recording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "calls.h"
#include "http_client.h"
#include "observation.h"
#include "support/script_server.h"

namespace hcy::test {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

// By the path of the call: what is sent.
using Requests = std::vector<std::pair<std::string, std::string>>;

// Requests with arrays of every class, and such that bring errors and other statuses.
Requests variedRequests() {
  Requests requests;
  for (const auto& entry : fs::directory_iterator(HCY_GOLDEN_FILES)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".request.bin"))
      requests.emplace_back("/echo", contentsOf(entry.path().string()));
  }
  requests.emplace_back("/math/plus", serializedParams(1, {scalar(2), scalar(3)}));
  requests.emplace_back(
      "/math/plus",
      serializedParams(1, {doubles({2, 20000}, std::vector<double>(40000, 1)), scalar(3)}));
  requests.emplace_back("/demo/fail",
                        serializedParams(1, {chars(u"a:b"), chars(u"failed"), scalar(3)}));
  requests.emplace_back("/no/such/function", serializedParams(1, {}));
  requests.emplace_back("/math/plus", "no params");
  requests.emplace_back("/math/plus", "");
  requests.emplace_back("/stats/describe", serializedParams(1, {scalar(1)}));
  return requests;
}

std::string described(const HttpReply& reply) {
  const auto type = reply.header.find("content-type");
  return std::to_string(reply.status) + " " + (type == reply.header.end() ? "none" : type->second) +
         " " + reply.failure + "\n" + reply.body;
}

std::vector<std::string> repliesTo(const ServerProcess& server, const Requests& requests) {
  std::vector<std::string> replies;
  for (const auto& [path, body] : requests) {
    replies.push_back(described(sendRequest(server.url(path), body)));
  }
  return replies;
}

TEST_F(Recording, IsReplayedByteForByte) {
  const Requests requests = variedRequests();
  ASSERT_GT(requests.size(), 20U);
  std::vector<std::string> replies;
  {
    const LocalServer upstream({"--fault", "stats/*=503"});
    replies = repliesTo(upstream, requests);
    const LocalServer recorder(recording(upstream.url()));
    EXPECT_EQ(repliesTo(recorder, requests), replies);
  }
  EXPECT_EQ(recorded(), requests.size());
  const LocalServer replayer(replaying());
  EXPECT_EQ(repliesTo(replayer, requests), replies);
  EXPECT_EQ(std::ranges::count_if(replies, [](const auto& one) { return one.starts_with("200"); }),
            static_cast<std::ptrdiff_t>(requests.size() - 3));
}

TEST_F(Recording, KeepsBodiesAsTheyWere) {
  const LocalServer upstream;
  const std::string request = serializedParams(1, {scalar(2), scalar(3)});
  const LocalServer recorder(recording(upstream.url()));
  const HttpReply reply = sendRequest(recorder.url("/math/plus?token=secret"), request,
                                      {.headerLines = {"Authorization: Bearer secret"}});
  ASSERT_EQ(reply.status, 200);
  const std::string file = contentsOf(folder() / "000001-math-plus-ff0e4efc.hcycall");
  const std::size_t lineEnd = file.find('\n');
  EXPECT_EQ(file.substr(lineEnd + 1), request + reply.body);
  const auto header = nlohmann::json::parse(file.substr(0, lineEnd));
  EXPECT_EQ(header.at("path"), "/math/plus");
  EXPECT_EQ(header.at("status"), 200);
  EXPECT_EQ(header.at("sha256"),
            "ff0e4efcb655daf1b9b04308678b8a4ca3b9a5c7f970d3439e4c04a5629b8f0b");
  EXPECT_GT(header.at("milliseconds"), 0);
  EXPECT_EQ(file.find("secret"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(contentsOf(folder() / "index.json")).at("calls").size(), 1U);
}

TEST_F(Recording, PassesHeaderFieldsAndQueriesOn) {
  ScriptServer upstream({Connection{
      readRequest(), send(httpReply(203, "Fine With Me", "body", {"Content-Type: text/x"}))}});
  std::string url = upstream.url();
  const LocalServer recorder(recording(url.insert(url.find("://") + 3, "name:word@") + "base/"));
  RawConnection client(recorder.port());
  client.send(
      "POST /f?q=1 HTTP/1.1\r\nHost: a\r\nX-Own: mine\r\nConnection: close\r\nContent-Length: "
      "2\r\n\r\nhi");
  EXPECT_THAT(client.receiveAll(), AllOf(StartsWith("HTTP/1.1 203 Fine With Me\r\n"),
                                         HasSubstr("Content-Type: text/x\r\n")));
  const std::string head = upstream.requests().at(0).head;
  EXPECT_THAT(head, AllOf(StartsWith("POST /base/f?q=1 HTTP/1.1"), HasSubstr("X-Own: mine\r\n"),
                          HasSubstr("Authorization: Basic bmFtZTp3b3Jk\r\n")));
  EXPECT_EQ(upstream.requests().at(0).body, "hi");
  for (const auto& entry : fs::directory_iterator(folder())) {
    EXPECT_EQ(contentsOf(entry.path().string()).find("word"), std::string::npos) << entry.path();
  }
}

TEST_F(Recording, TakesThePasswordFromAFile) {
  const std::string file = temporary_.file("user");
  std::ofstream(file) << "name:word:more\nother line\n";
  const auto reply = [] { return send(httpReply(200, "OK", "")); };
  ScriptServer upstream({Connection{readRequest(), reply(), readRequest(), reply()}});
  auto arguments = recording(upstream.url());
  arguments.insert(arguments.end(), {"--upstream-user-file", file});
  const LocalServer recorder(arguments);
  sendRequest(recorder.url("/f"), "");
  sendRequest(recorder.url("/f"), "", {.headerLines = {"Authorization: Bearer mine"}});
  EXPECT_THAT(upstream.requests().at(0).head,
              HasSubstr("Authorization: Basic bmFtZTp3b3JkOm1vcmU=\r\n"));
  EXPECT_THAT(upstream.requests().at(1).head,
              AllOf(HasSubstr("Authorization: Bearer mine\r\n"), testing::Not(HasSubstr("Basic"))));
  std::ofstream(file) << "word\n";
  EXPECT_THROW(LocalServer{arguments}, std::runtime_error);
}

TEST_F(Recording, KeepsWhenToCallAgain) {
  ScriptServer upstream(
      {Connection{readRequest(), send(httpReply(503, "Busy", "", {"Retry-After:  7"}))}});
  const LocalServer recorder(recording(upstream.url()));
  EXPECT_EQ(sendRequest(recorder.url("/f"), "").header["retry-after"], "7");
  const LocalServer replayer({"--replay", folder().string()});
  const HttpReply again = sendRequest(replayer.url("/f"), "");
  EXPECT_EQ(again.status, 503);
  EXPECT_EQ(again.header.at("retry-after"), "7");
}

TEST_F(Recording, GivesAnswersInTheirOrder) {
  const std::string call = serializedParams(0, {});
  {
    const auto reply = [](const char* body) { return send(httpReply(200, "OK", body)); };
    const ScriptServer upstream({Connection{readRequest(), reply("one"), readRequest(),
                                            reply("two"), readRequest(), reply("three")}});
    const LocalServer recorder(recording(upstream.url()));
    for (int i = 0; i < 3; ++i) sendRequest(recorder.url("/job"), call);
  }
  const LocalServer inOrder(replaying());
  for (const char* body : {"one", "two", "three", "three"}) {
    EXPECT_EQ(sendRequest(inOrder.url("/job"), call).body, body);
  }
  const LocalServer last({"--replay", folder().string(), "--order", "last"});
  EXPECT_EQ(sendRequest(last.url("/job"), call).body, "three");
}

TEST_F(Recording, AddsWhatIsMissing) {
  const LocalServer upstream;
  auto arguments = recording(upstream.url());
  arguments.insert(arguments.end(), {"--replay", folder().string()});
  {
    const LocalServer recorder(recording(upstream.url()));
    plusOne(recorder, 1);
  }
  {
    // Before there is anything to replay.
    auto elsewhere = arguments;
    for (std::string& argument : elsewhere) {
      if (argument == folder()) argument = temporary_.file("later");
    }
    const LocalServer empty(elsewhere);
  }
  {
    const LocalServer both(arguments);
    plusOne(both, 1);
    EXPECT_EQ(recorded(), 1U);
    for (int i = 0; i < 2; ++i) plusOne(both, 2);
    EXPECT_EQ(recorded(), 2U);
  }
  const LocalServer replayer(replaying());
  EXPECT_EQ(plusOne(replayer, 2).status, 200);
}

TEST_F(Recording, ExplainsAMiss) {
  {
    const LocalServer upstream;
    const LocalServer recorder(recording(upstream.url()));
    plusOne(recorder, 1);
    sendRequest(recorder.url("/echo"),
                serializedParams(1, {doubles({1, 3}, {1, 2, 3}), chars(u"x")}));
    sendRequest(recorder.url("/echo"), serializedParams(1, {scalar(7)}));
  }
  const LocalServer replayer(replaying());
  const auto missOf = [&](const std::string& path, int nargout,
                          const std::vector<VORTEN_Array>& arguments) {
    const HttpReply reply = sendRequest(replayer.url(path), serializedParams(nargout, arguments));
    EXPECT_EQ(reply.status, 404);
    return reply.body;
  };
  EXPECT_THAT(missOf("/echo", 1, {doubles({1, 3}, {1, 2, 4}), chars(u"x")}),
              AllOf(HasSubstr("The nearest recorded request, 000002-echo-"),
                    HasSubstr("input 1: recorded [1,2,3]"), HasSubstr("sent     [1,2,4]")));
  EXPECT_THAT(missOf("/echo", 2, {scalar(7)}),
              AllOf(HasSubstr("000003-echo-"), HasSubstr("nargout: recorded 1, sent 2")));
  EXPECT_THAT(missOf("/echo", 1, {scalar(7), scalar(8)}), HasSubstr("sent 2"));
  EXPECT_THAT(missOf("/other", 1, {}), HasSubstr("/echo (2)\n  /math/plus (1)"));
  EXPECT_THAT(sendRequest(replayer.url("/echo"), "broken").body, HasSubstr("too broken"));
}

TEST_F(Recording, ListsWhatIsRecorded) {
  {
    const LocalServer upstream;
    const LocalServer recorder(recording(upstream.url()));
    plusOne(recorder, 1);
  }
  const LocalServer replayer(replaying());
  const HttpReply list = sendRequest(
      replayer.url("/"), "", {.method = "GET", .headerLines = {"Accept: application/json"}});
  EXPECT_EQ(nlohmann::json::parse(list.body),
            nlohmann::json::parse(R"({"functions":[{"name":"math/plus","arguments":"as recorded",
                                      "summary":"1 recorded call"}]})"));
}

TEST_F(Recording, LeavesNoHalfFileWhenKilled) {
  const LocalServer upstream;
  auto recorder = std::make_unique<LocalServer>(recording(upstream.url()));
  std::vector<std::jthread> clients;
  for (int client = 0; client < 4; ++client) {
    clients.emplace_back([url = recorder->url("/echo"), client] {
      for (int i = 0; i < 1000; ++i) {
        const std::vector<double> values(20000, client * 1000 + i);
        const std::string body = serializedParams(1, {doubles({1, 20000}, values)});
        if (sendRequest(url, body).status != 200) return;
      }
    });
  }
  ASSERT_TRUE(waitUntil([&] { return fs::exists(folder()) && recorded() > 30; }));
  EXPECT_EQ(recorder->stop(SIGKILL), 128 + SIGKILL);
  clients.clear();
  const LocalServer replayer(replaying());
  EXPECT_THAT(sendRequest(replayer.url("/"), "", {.method = "GET"}).body, HasSubstr("/echo"));
}

TEST_F(Recording, IsSharedByTwoServers) {
  constexpr int kCalls = 100;
  const LocalServer upstream;
  {
    const LocalServer one(recording(upstream.url())), other(recording(upstream.url()));
    std::vector<std::jthread> clients;
    for (int client = 0; client < 4; ++client) {
      clients.emplace_back([&server = client % 2 == 0 ? one : other] {
        for (int i = 0; i < kCalls; ++i) EXPECT_EQ(plusOne(server, i).status, 200);
      });
    }
  }
  EXPECT_EQ(recorded(), 4U * kCalls);
  std::set<std::string> numbers, listed;
  for (const auto& entry : fs::directory_iterator(folder())) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".hcycall")) numbers.insert(name.substr(0, 6));
  }
  EXPECT_EQ(numbers.size(), 4U * kCalls);
  const auto index = nlohmann::json::parse(contentsOf(folder() / "index.json"));
  for (const auto& call : index.at("calls")) listed.insert(call.at("file").get<std::string>());
  EXPECT_EQ(listed.size(), 4U * kCalls);
  EXPECT_TRUE(std::ranges::is_sorted(index.at("calls"), {},
                                     [](const auto& call) -> std::string { return call["file"]; }));
  const LocalServer replayer(replaying());
  EXPECT_EQ(plusOne(replayer, kCalls - 1).status, 200);
}

// As if the count had been lost.
TEST_F(Recording, OverwritesNothing) {
  const LocalServer upstream;
  fs::path first;
  {
    const LocalServer recorder(recording(upstream.url()));
    plusOne(recorder, 1);
    first = onlyFile();
    std::ofstream(folder() / ".lock") << "18446744073709551615\n";
    const std::string next = first.filename().string().replace(0, 6, "000000");
    fs::rename(first, folder() / next);
    plusOne(recorder, 1);
  }
  EXPECT_EQ(recorded(), 2U);
}

TEST_F(Recording, RefusesFilesThatAreNoCalls) {
  {
    const LocalServer upstream;
    const LocalServer recorder(recording(upstream.url()));
    plusOne(recorder, 1);
  }
  const fs::path found = onlyFile();
  const std::string whole = contentsOf(found);
  for (const std::string& content :
       {whole.substr(0, whole.size() - 1), whole + "x", std::string(), std::string("{}\n"),
        std::string(200'000, '['), std::string("[[[[\n"), "{\"format\":2" + whole.substr(11)}) {
    std::ofstream(found, std::ios::binary) << content;
    EXPECT_THROW(LocalServer{replaying()}, std::runtime_error) << content.substr(0, 50);
  }
  std::ofstream(found, std::ios::binary) << whole;
  const LocalServer replayer(replaying());
  EXPECT_EQ(plusOne(replayer, 1).status, 200);
}

TEST_F(Recording, NeedsFoldersAndAServer) {
  EXPECT_THROW(LocalServer({"--replay", folder().string()}), std::runtime_error);
  EXPECT_THROW(LocalServer({"--record", folder().string()}), std::runtime_error);
  EXPECT_THROW(LocalServer({"--upstream", "file:///etc/passwd"}), std::runtime_error);
  EXPECT_THROW(LocalServer({"--upstream", "http://127.0.0.1:1", "--record", "/proc/no"}),
               std::runtime_error);
}

TEST_F(Recording, BeginsSoonWithManyCalls) {
  {
    const LocalServer upstream;
    const LocalServer recorder(recording(upstream.url()));
    plusOne(recorder, 1);
  }
  const fs::path call = onlyFile();
  for (int i = 2; i <= 10'000; ++i) {
    fs::create_hard_link(call, folder() / (std::to_string(i) + "-copy.hcycall"));
  }
  const auto begin = std::chrono::steady_clock::now();
  const LocalServer replayer(replaying());
  EXPECT_EQ(plusOne(replayer, 1).status, 200);
  const auto limit = std::chrono::seconds(HCY_SLOWDOWN);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, limit);
}

// libcurl 8.14 takes it, 8.23 does not.
TEST_F(Recording, RecordsACarriageReturnInAReasonIfLibcurlTakesIt) {
  const ScriptServer upstream(
      {Connection({readRequest(), send("HTTP/1.1 200 Two\rX: y\r\nContent-Length: 0\r\n\r\n")})});
  const LocalServer recorder(recording(upstream.url()));
  const long status = sendRequest(recorder.url("/f"), "").status;
  EXPECT_THAT(status, testing::AnyOf(200, 502));
  EXPECT_EQ(recorded(), status == 200 ? 1U : 0U);
}

// What an upstream server does, and the status that a client sees of it.
TEST_F(Recording, SurvivesAnyUpstreamServer) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string endless = "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n";
  const std::vector<std::pair<std::vector<Step>, long>> cases = {
      {{readRequest(), close()}, 502},
      {{readRequest(), reset()}, 502},
      {{readRequest(), send(chunked + "5\r\nab"), close()}, 502},
      {{readRequest(), send(chunked + "zz\r\nab"), close()}, 502},
      {{readRequest(), send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"), close()}, 502},
      {{readRequest(), send("nonsense\r\n\r\n"), close()}, 502},
      {{readRequest(), send("HTTP/1.1 200 OK\r\n"), sendRepeated("X: y\r\n", 1'000'000)}, 502},
      {{readRequest(), send(endless), sendRepeated("x", 20'000'000)}, 502},
      {{readRequest(), send(chunked), sendRepeated("3\r\nabc\r\n", 20'000'000)}, 502},
      // Whole, but longer than a body may be.
      {{readRequest(), send(chunked), sendRepeated("5\r\nabcde\r\n", 3'000'000), send("0\r\n\r\n")},
       502},
      {{readRequest(), stall()}, 504},
      {{readRequest(), send("HTTP/1.1 100 Continue\r\n\r\n" + httpReply(200, "OK", "fine"))}, 200},
  };
  for (const auto& [steps, status] : cases) {
    Connection connection({});
    connection.steps = steps;
    const ScriptServer upstream({connection});
    auto arguments = recording(upstream.url());
    arguments.insert(arguments.end(),
                     {"--max-body", "1000000", "--upstream-timeout", status == 504 ? "0.3" : "30"});
    const LocalServer recorder(arguments);
    const HttpReply reply = sendRequest(recorder.url("/f"), "");
    EXPECT_EQ(reply.status, status) << reply.failure << reply.body;
    if (status != 200) {
      EXPECT_THAT(reply.body, StartsWith("The upstream server did not reply: "));
    }
  }
  // Only whole replies are recorded.
  EXPECT_EQ(recorded(), 1U);
  const LocalServer alone({"--upstream", "http://127.0.0.1:1"});
  EXPECT_EQ(sendRequest(alone.url("/f"), "").status, 502);
}

}  // namespace
}  // namespace hcy::test
