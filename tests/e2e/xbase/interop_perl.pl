#!/usr/bin/perl
# Tables written by `xbase create/append` read back identically with Perl's XBase module.
# Usage: interop_perl.pl XBASE_TOOL
# XBase gives dates as YYYYMMDD, logicals as 1/0, date-times as Unix seconds (UTC), 4-byte
# integers unsigned, and knows nothing of null flags: the expectations below say so.
use strict;
use warnings;
use File::Temp qw(tempdir);
use Encode qw(decode encode);
use XBase;

my $tool = shift @ARGV or die "usage: $0 XBASE_TOOL\n";
$ENV{LC_ALL} = 'C.UTF-8';
my $work = tempdir(CLEANUP => 1);
my $memo = "Zeile eins mit Umlauten \x{e4}\x{f6}\x{fc} \x{df} \x{20ac}\r\nZeile zwei " . ('x' x 300);
my @failures;

# [layout, fields, [ [field, command-line text, expected as XBase reports it], ... ] per row]
my @cases = (
    ['plain', 'identnr C(8), name C(20), menge N(5,0), preis N(8,2), eingang D, ok L', [
        [['identnr', '00000042', '00000042'], ['name', "Gr\x{f6}\x{df}e \x{e4}\x{20ac}", "Gr\x{f6}\x{df}e \x{e4}\x{20ac}"],
         ['menge', '17', 17], ['preis', '-12.5', -12.5], ['eingang', '2024-03-05', '20240305'], ['ok', 'T', 1]],
        [['identnr', '7', '7'], ['menge', '0', 0], ['ok', 'F', 0]],
    ]],
    ['memo', 'identnr C(8), menge N(5,0), notiz M, ok L', [
        [['identnr', '1', '1'], ['notiz', $memo, $memo], ['ok', 'T', 1]],
        [['identnr', '2', '2'], ['notiz', 'kurz', 'kurz'], ['menge', '-42', -42]],
    ]],
    ['vfp', 'identnr C(8), name C(10) null, menge I, preis Y, stamp T null, notiz M, wert B', [
        [['identnr', '1', '1'], ['name', "M\x{fc}ller", "M\x{fc}ller"], ['menge', '-5', 4294967291],
         ['preis', '1234.5678', 1234.5678], ['stamp', '2024-03-05 13:45:10', 1709646310],
         ['notiz', $memo, $memo], ['wert', '2.25', 2.25]],
        [['identnr', '2', '2'], ['name', '.NULL.', undef], ['menge', '2147483647', 2147483647]],
    ]],
);

sub run_tool {
    my @args = map { encode('UTF-8', $_) } @_;
    open(my $out, '-|', $tool, @args) or die "xbase: $!\n";
    my @lines = <$out>;
    close($out) or die "xbase @args failed\n";
}

for my $case (@cases) {
    my ($layout, $fields, $rows) = @$case;
    my $path = "$work/x_$layout.dbf";
    run_tool('create', $path, '--fields', $fields, '--layout', $layout);
    for my $row (@$rows) {
        run_tool('append', $path, map { "$_->[0]=$_->[1]" } @$row);
    }
    my $table = XBase->new($path) or die XBase->errstr;
    push @failures, "$layout: count " . ($table->last_record + 1) if $table->last_record + 1 != @$rows;
    for my $n (0 .. $#$rows) {
        my $got = $table->get_record_as_hash($n);
        push @failures, "$layout rec $n: deleted" if $got->{_DELETED};
        for my $f (@{ $rows->[$n] }) {
            my ($name, undef, $want) = @$f;
            next unless defined $want;  # null: XBase cannot tell
            my $value = $got->{ uc $name };
            $value = decode('cp1252', $value) if defined $value && $value !~ /^-?[\d.]+$/;
            $value =~ s/ +$// if defined $value;
            my $same = defined $value && ($want =~ /^-?[\d.]+$/ && $value =~ /^-?[\d.e+]+$/
                                          ? abs($value - $want) < 1e-9 : $value eq $want);
            push @failures, "$layout rec $n $name: got " . ($value // 'undef') . ", want $want"
                unless $same;
        }
    }
    $table->close;
}

if (@failures) {
    print encode('UTF-8', "$_\n") for @failures;
    exit 1;
}
print "ok\n";
