// Copies to and from a shared file mapping that survive the file being shortened under it.
//
// Another program may shorten a file we have mapped (its pack, reindex or truncate); touching a
// mapped page that no longer has bytes of the file behind it raises SIGBUS. A guarded copy
// catches that: a SIGBUS handler, installed once for the process, jumps back into the copy
// that faulted, which then reports false; the caller reads or writes through the file instead
// and sees what a positional read sees (a short read), so the engine answers with its own
// error. The guard is per thread (a thread-local jump target, set only for the copy), the
// jump saves no signal mask (no system call per copy: the handler runs with SA_NODEFER, so
// the signal is never left blocked). A SIGBUS outside a guarded copy goes on to the handler
// that was there before, or to the default action. When the handler cannot be installed every
// guarded copy reports false, so nothing is ever copied without the guard. A program that sets
// a SIGBUS handler of its own after its first table was opened must call the one it replaced
// for faults it does not know, as ours does.
#pragma once

#include <cstddef>

namespace xbase {

// Copies n bytes from from to to; false when a mapped page faulted on the way (then to may
// hold part of the bytes).
bool guardedCopy(void* to, const void* from, std::size_t n);

// guardedCopy into a mapping that this process will not read again soon (an index page
// written back): the whole cache lines of to are written past the processor's cache, so that
// the copy does not first fetch what it overwrites; the bytes are in the file's pages before
// it returns.
bool guardedStore(void* to, const void* from, std::size_t n);

}  // namespace xbase
