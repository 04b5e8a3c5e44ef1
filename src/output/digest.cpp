/*
 * Computes SHA-256 through OpenSSL's incremental interface. A Sha256 holds one running context
 * that update() feeds and hex() reads without ending it. The two free functions each use a fresh
 * Sha256, one for bytes in memory, the other for a file read in chunks.
 */
#include "output/digest.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <new>

namespace swctt {

struct Sha256::Context {
  EVP_MD_CTX* ctx = nullptr;
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  context_->ctx = EVP_MD_CTX_new();
  // If this throws, context_ is already built, so its destructor still frees ctx.
  if (context_->ctx == nullptr || EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr) != 1) {
    throw std::bad_alloc();
  }
}

// Defined here because unique_ptr can delete Context only where the type is complete.
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size());
}

std::string Sha256::hex() const {
  // Finished on a copy, so that more bytes may follow.
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (copy == nullptr || EVP_MD_CTX_copy_ex(copy, context_->ctx) != 1 ||
      EVP_DigestFinal_ex(copy, digest.data(), &size) != 1) {
    EVP_MD_CTX_free(copy);
    throw std::bad_alloc();
  }
  EVP_MD_CTX_free(copy);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: byte 0x4f gives "4f".
    text.push_back(kDigits[digest[i] >> 4]);
    text.push_back(kDigits[digest[i] & 0xf]);
  }
  return text;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes);
  return digest.hex();
}

std::optional<std::string> file_sha256_hex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Sha256 digest;
  std::array<char, 1 << 16> chunk{};
  while (in) {
    in.read(chunk.data(), chunk.size());
    digest.update(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
  }
  // The loop also stops on a read error; only end of file means that the whole file was hashed.
  if (!in.eof()) return std::nullopt;
  return digest.hex();
}

}  // namespace swctt
