// An old module written by hand to the rules for MODULE in legacymodule.h, as a module
// built elsewhere would be, with nothing taken from this compiler's idea of __stdcall:
// it reads its three words from the stack slots the rules name, answers in AX with other
// bits set above it, and removes its own arguments.  It answers 0 to the host's own
// messages and message + 100 to those of the saver host (20 and above), and keeps the
// words of its last call in AsmModule_LastCall for the test.
// The file holds nothing but this block, so that the compiler's own output never follows a
// section switched here.
asm(R"(
    .bss
    .globl _AsmModule_LastCall
    .balign 4
_AsmModule_LastCall:
    .space 12

    .text
    .globl _MODULE
_MODULE:
    movzwl 4(%esp), %eax
    movzwl 8(%esp), %ecx
    movzwl 12(%esp), %edx
    movl %eax, _AsmModule_LastCall
    movl %ecx, _AsmModule_LastCall+4
    movl %edx, _AsmModule_LastCall+8
    cmpl $20, %eax
    jb 1f
    addl $100, %eax
    orl $0xBEEF0000, %eax
    ret $12
1:
    movl $0xBEEF0000, %eax
    ret $12

    .section .drectve
    .ascii " -export:MODULE -export:AsmModule_LastCall,data"
    .text
)");
