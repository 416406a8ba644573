/*
 * Runs a body on a detached POSIX thread with a chosen stack size; the body is moved to the heap,
 * and RunBody takes ownership of it.
 */
#include "platform/thread.h"

#include <pthread.h>

#include <memory>
#include <system_error>

namespace tessel::platform {

namespace {

void* RunBody(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

}  // namespace

void StartDetachedThread(std::function<void()> body, std::size_t stack_bytes) {
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "pthread_attr_init");
  rc = pthread_attr_setstacksize(&attr, stack_bytes);
  if (rc == 0) rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* arg = new std::function<void()>(std::move(body));
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, RunBody, arg);
  pthread_attr_destroy(&attr);
  // Whichever step failed, arg never reached a thread, so it is freed here; the error is labelled
  // pthread_create even when an attribute call failed.
  if (rc != 0) {
    delete arg;
    throw std::system_error(rc, std::generic_category(), "pthread_create");
  }
}

}  // namespace tessel::platform
