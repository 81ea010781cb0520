#include "orvel/signin/net.hpp"

#include <nlohmann/json.hpp>

#include "json_reply.hpp"

namespace orvel::signin {

namespace {

using nlohmann::json;

// Compact, members in ascending byte order of their keys (the object's map order), "/" and
// non-ASCII characters as they are.
std::string body_text(const json& body) {
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::expected<HttpAnswer, NetError> send(const HttpClient& client, std::string_view base_url,
                                         std::string_view path, const json& body,
                                         const std::vector<HttpHeader>& headers = {}) {
  std::string url(base_url);
  url += path;
  auto answer = client.post_json(url, headers, body_text(body));
  if (!answer) return std::unexpected(NetError::Unavailable);
  return *std::move(answer);
}

std::expected<json, NetError> call(const HttpClient& client, std::string_view base_url,
                                   std::string_view path, const json& body,
                                   const std::vector<HttpHeader>& headers = {}) {
  auto answer = send(client, base_url, path, body, headers);
  if (!answer) return std::unexpected(answer.error());
  return read_json_reply(*std::move(answer));
}

// The member `key` of `value` when `value` is an object holding a string there.
const std::string* string_member(const json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(key);
  if (it == value.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

}  // namespace

std::expected<SessionTokens, NetError> refresh_session(const HttpClient& client,
                                                       std::string_view base_url,
                                                       std::string_view refresh_token) {
  auto reply = call(client, base_url, "/api/auth/refresh", {{"refreshToken", refresh_token}});
  if (!reply) return std::unexpected(reply.error());
  const auto* token = string_member(*reply, "token");
  if (token == nullptr) return std::unexpected(NetError::BadReply);
  const auto* refresh = string_member(*reply, "refreshToken");
  if (refresh == nullptr) return std::unexpected(NetError::BadReply);
  return SessionTokens{*token, *refresh};
}

std::expected<std::string, NetError> request_ticket(const HttpClient& client,
                                                    std::string_view base_url,
                                                    std::string_view access_token) {
  const std::vector<HttpHeader> headers{
      {"authorization", "Bearer " + std::string(access_token), /*sensitive=*/true}};
  auto reply = call(client, base_url, "/api/sso/ticket", {{"panel", "vimo-desktop"}}, headers);
  if (!reply) return std::unexpected(reply.error());
  const auto* ticket = string_member(*reply, "ticket");
  if (ticket == nullptr || ticket->size() < TICKET_MIN_LEN) {
    return std::unexpected(NetError::BadReply);
  }
  return *ticket;
}

std::expected<ClientSession, NetError> exchange_ticket(const HttpClient& client,
                                                       std::string_view base_url,
                                                       std::string_view ticket) {
  auto reply = call(client, base_url, "/api/sso/client-session", {{"ticket", ticket}});
  if (!reply) return std::unexpected(reply.error());
  const auto user = reply->is_object() ? reply->find("user") : reply->end();
  if (user == reply->end()) return std::unexpected(NetError::BadReply);
  const auto* id = string_member(*user, "id");
  if (id == nullptr || id->empty()) return std::unexpected(NetError::BadReply);
  const auto* token = string_member(*reply, "token");
  if (token == nullptr) return std::unexpected(NetError::BadReply);
  const auto* refresh = string_member(*reply, "refreshToken");
  if (refresh == nullptr) return std::unexpected(NetError::BadReply);
  return ClientSession{*id, *token, *refresh};
}

void logout_session(const HttpClient& client, std::string_view base_url,
                    std::string_view refresh_token) {
  // Dropping the answer unread ends the exchange.
  (void)send(client, base_url, "/api/auth/logout",
             {{"everywhere", true}, {"refreshToken", refresh_token}});
}

}  // namespace orvel::signin
